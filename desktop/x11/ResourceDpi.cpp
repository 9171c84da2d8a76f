/*
 * Scans the resource text line by line for Xft.dpi and returns its last acceptable value, rounded,
 * or the default.
 */
#include "desktop/x11/ResourceDpi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace desktop::x11 {

namespace {

constexpr double kMostDpi = 2000;  // beyond any screen: a typing error

}  // namespace

int DpiFromResources(const char* resources) {
  if (!resources) return kDefaultDpi;
  constexpr char kName[] = "Xft.dpi:";
  int dpi = kDefaultDpi;
  // The database lists one "name:\tvalue" per line; a later line wins.
  for (const char* line = resources; *line;) {
    const char* end = std::strchr(line, '\n');
    const std::string text(line, end ? static_cast<std::size_t>(end - line) : std::strlen(line));
    if (text.compare(0, sizeof kName - 1, kName) == 0) {
      const char* value = text.c_str() + sizeof kName - 1;
      char* rest = nullptr;
      const double number = std::strtod(value, &rest);
      while (rest && (*rest == ' ' || *rest == '\t')) ++rest;
      // Text after the number, as in 96dpi, or no number at all leaves the value from an earlier
      // line, or the default, in place.
      const bool clean = rest != value && rest && *rest == '\0';
      // NaN fails these comparisons, and the upper bound keeps the rounded value within int.
      if (clean && number >= 1 && number <= kMostDpi) {
        dpi = static_cast<int>(std::lround(number));
      }
    }
    if (!end) break;
    line = end + 1;
  }
  return dpi;
}

}  // namespace desktop::x11
