// Replaces the runtime's verbose terminate handler: a GUI program has no
// console for its message, and the demangler it brings in is a third of the
// saver's size.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
