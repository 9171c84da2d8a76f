/*
 * Serves pictures from the backend's own table and turns a request to end into a message and an
 * abort.
 */
#include "bench/NullDesktop.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

NullDesktop::NullDesktop() = default;

desktop::Picture NullDesktop::LoadPicture(desktop::Asset asset) { return pictures_.For(asset); }

void NullDesktop::End() {
  std::fputs("bench: the saver ended during a scenario\n", stderr);
  std::abort();
}

}  // namespace bench
