#include "bench/NullDesktop.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

NullDesktop::NullDesktop() {
  pictures_[0] = std::make_shared<desktop::PictureData>(desktop::Asset::UnlitLamp);
  pictures_[1] = std::make_shared<desktop::PictureData>(desktop::Asset::LitLamp);
  pictures_[2] = std::make_shared<desktop::PictureData>(desktop::Asset::InvisibleCursor);
}

desktop::Picture NullDesktop::LoadPicture(desktop::Asset asset) {
  return desktop::Picture(pictures_[static_cast<int>(asset)]);
}

void NullDesktop::End() {
  std::fputs("bench: the saver ended during a scenario\n", stderr);
  std::abort();
}

}  // namespace bench
