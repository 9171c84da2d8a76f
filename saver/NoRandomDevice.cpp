// libstdc++'s copy-on-write string, which every standard exception holds its
// message in, has a random_device shim that calls this, so a static link took
// random.o and, since GCC 13, system_error.o with its tables: 11 KiB for a
// class the saver never uses. Code that uses random_device links random.o's
// own definition of this, which clashes with this one: the link fails.
#include <cstddef>
#include <cstdlib>
#include <random>

void std::random_device::_M_init(const char*, std::size_t) { std::abort(); }
