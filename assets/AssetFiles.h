#pragma once
// The three resource files of the saver, by name, as the generator writes
// them and the resource script embeds them; and the Linux program's icons.
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

constexpr const char* kLitLampFile = "lamp_lit.bmp";
constexpr const char* kUnlitLampFile = "lamp_unlit.bmp";
constexpr const char* kInvisibleCursorFile = "invisible.cur";

struct AssetFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// The lit and the unlit lamp at 96 dpi and the invisible cursor, encoded.
std::vector<AssetFile> DrawAssetFiles();

// The program's icon for the desks' icon themes: icon.svg, and icon_N.png
// for each N of kIconPngSizes.
constexpr int kIconPngSizes[] = {64, 128, 256};
std::vector<AssetFile> DrawIconFiles();

}  // namespace assets
