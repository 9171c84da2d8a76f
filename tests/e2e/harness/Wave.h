#pragma once
// The sample data of a RIFF wave file, for comparing what was played with
// what was captured at the sound device.
#include <string>

namespace e2e {

// The bytes of the "data" chunk; "" when the file is missing or not a wave.
std::string WaveData(const std::string& path);
// Writes a mono 16-bit sine wave file with sox.
void MakeTone(const std::string& path, double seconds, int hertz);

}  // namespace e2e
