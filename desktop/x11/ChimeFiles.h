#pragma once
// The chime's files on a POSIX system: the program's folder, the app's
// Windows-style paths mapped to it, and which files count as found.
#include <string>

namespace desktop::x11 {

// The folder of the running executable (/proc/self/exe), "/" at the root.
// Throws std::runtime_error when the link cannot be read.
std::string ProgramFolder();
// The folder part of an absolute path: "/a/b" for "/a/b/c", "/" for "/c".
std::string FolderOf(const std::string& path);

// The app joins its folder and "\hour.wav" as they are. The folder is kept
// verbatim and the backslashes after it become slashes; with a chime file
// given, the folder's hour.wav is that file.
std::string PosixPath(const std::string& folder, const std::string& path, const std::string& chime);

// The file's name when path is a regular file this process can read, else "".
// Folders, devices and pipes of that name are not found (and never opened).
std::string FindFile(const std::string& path);

}  // namespace desktop::x11
