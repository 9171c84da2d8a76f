/*
 * Pairs the encoded bytes of each picture with its file name, all in memory; writing the files is
 * left to the caller.
 */
#include "assets/AssetFiles.h"

#include "assets/BmpFile.h"
#include "assets/CurFile.h"
#include "assets/IconArt.h"
#include "assets/LampArt.h"
#include "assets/PngFile.h"

namespace assets {

std::vector<AssetFile> DrawAssetFiles() {
  return {
      {kLitLampFile, EncodeBmp(DrawLamp(true, kLampPixels))},
      {kUnlitLampFile, EncodeBmp(DrawLamp(false, kLampPixels))},
      {kInvisibleCursorFile, EncodeCur(DrawInvisibleCursor())},
  };
}

std::vector<AssetFile> DrawIconFiles() {
  const std::string svg = DrawIconSvg();
  std::vector<AssetFile> files = {{"icon.svg", {svg.begin(), svg.end()}}};
  // Each size must be a multiple of 8 from 16, or DrawIcon throws.
  for (const int size : kIconPngSizes) {
    files.push_back({"icon_" + std::to_string(size) + ".png", EncodePng(DrawIcon(size))});
  }
  return files;
}

}  // namespace assets
