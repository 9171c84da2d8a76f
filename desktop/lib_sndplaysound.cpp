/*
 * Forwards a sound request; the cast keeps the flags' bits, even for negative values.
 */
#include "desktop/lib_sndplaysound.h"

namespace lib_sndplaysound {

void PlaySoundFile(desktop::Services& os, const std::string& file, std::int32_t flags) {
  os.sndPlaySoundA(file, static_cast<std::uint32_t>(flags));
}

}  // namespace lib_sndplaysound
