/*
 * Draws both lamps and the cursor afresh on each call, encodes them in memory and pairs each with
 * its file name.
 */
#include "assets/AssetFiles.h"

#include "assets/BmpFile.h"
#include "assets/CurFile.h"
#include "assets/LampArt.h"

namespace assets {

std::vector<AssetFile> DrawAssetFiles() {
  return {
      {kLitLampFile, EncodeBmp(DrawLamp(true, kLampPixels))},
      {kUnlitLampFile, EncodeBmp(DrawLamp(false, kLampPixels))},
      {kInvisibleCursorFile, EncodeCur(DrawInvisibleCursor())},
  };
}

}  // namespace assets
