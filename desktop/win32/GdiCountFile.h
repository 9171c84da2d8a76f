#pragma once
// For the GDI benchmark: when the environment variable BLC_GDI_COUNT_FILE
// names a file, the running saver rewrites it about once a second with
// LiveGdiObjects() as one decimal line.
namespace desktop::win32 {

constexpr char kGdiCountVariable[] = "BLC_GDI_COUNT_FILE";
constexpr unsigned kGdiCountPeriodMs = 1000;

// The file to write, or "" when no count is wanted.
const char* GdiCountFile();
// Replaces the file's content with the current count; failures are ignored.
void WriteGdiCount(const char* path);

}  // namespace desktop::win32
