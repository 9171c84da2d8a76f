/*
 * Turns the bytes of a binary PPM into an Image, reading the header as text and copying the pixels
 * from where the header ends.
 */
#include "Ppm.h"

#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <string>

namespace e2e {

Image ReadPpm(const std::string& data) {
  std::istringstream in(data);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  // One whitespace byte ends the header. Skipping more would swallow pixels whose values happen to
  // be those of spaces.
  in.get();
  if (magic != "P6" || width <= 0 || height <= 0 || maxval != 255) {
    throw std::runtime_error("ppm: not a P6 picture (" + std::to_string(data.size()) + " bytes)");
  }
  Image image;
  image.width = width;
  image.height = height;
  // Three bytes a pixel: 4 x 2 needs 24. Bytes after these are ignored.
  const std::size_t size = static_cast<std::size_t>(width) * height * 3;
  const auto offset = static_cast<std::size_t>(in.tellg());
  if (data.size() < offset + size) throw std::runtime_error("ppm: picture cut short");
  image.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(offset),
                   data.begin() + static_cast<std::ptrdiff_t>(offset + size));
  return image;
}

}  // namespace e2e
