#pragma once
#include <cstdint>
#include <string>

#include "desktop/Services.h"

namespace lib_sndplaysound {

constexpr std::int32_t SND_ASYNC = 0x1;

// Starts the wave file through sndPlaySoundA; flags are handed on unchanged.
void PlaySoundFile(desktop::Services& os, const std::string& file, std::int32_t flags);

}  // namespace lib_sndplaysound
