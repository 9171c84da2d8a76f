#pragma once
// The cursor call of user32 and its point.
#include "desktop/Services.h"

namespace modPointAPI {

using POINTAPI = desktop::PointApi;

inline std::int32_t GetCursorPos(desktop::Services& os, POINTAPI& point) {
  return os.GetCursorPos(point);
}

}  // namespace modPointAPI
