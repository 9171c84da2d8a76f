#pragma once
// Reads a sound file whole, as the chime plays it.
#include <cstddef>
#include <optional>
#include <string>

namespace desktop::sound {

// A chime lasts seconds; 16 MiB is over a minute and a half of CD-quality
// stereo and keeps a wrong file from filling the hack's memory.
constexpr std::size_t kMaxSoundFileBytes = 16u << 20;

// The bytes of a regular file of at most maxBytes; nullopt for anything else
// (missing, unreadable, a folder, a pipe or device, too big). Never blocks on
// a pipe.
std::optional<std::string> ReadSoundFile(const std::string& path,
                                         std::size_t maxBytes = kMaxSoundFileBytes);

}  // namespace desktop::sound
