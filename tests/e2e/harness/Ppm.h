#pragma once
// A screenshot tool's PPM (P6, maxval 255), as grim and the KWin rig write it.
#include <string>

#include "Image.h"

namespace e2e {

// Throws std::runtime_error when the data is no such picture.
Image ReadPpm(const std::string& data);

}  // namespace e2e
