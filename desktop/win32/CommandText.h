#pragma once
// Text rules of the Win32 backend that need no Windows header, so the native
// tests can check them.
#include <string>

namespace desktop::win32 {

// The command line without the program's name: the program token (quoted, or
// up to the first blank or tab) and exactly one blank or tab after it go; the
// rest stays verbatim.
std::string ArgumentsOf(const std::string& commandLine);

// The folder of a module path: no trailing backslash, except at a drive root.
std::string FolderOf(const std::string& modulePath);

// File attribute bits the directory look-up filters on.
constexpr unsigned kAttributeHidden = 0x2;
constexpr unsigned kAttributeSystem = 0x4;
constexpr unsigned kAttributeDirectory = 0x10;

// Whether an entry with these attributes is found under the look-up mask:
// hidden, system and directory entries only when the mask asks for them.
bool DirFinds(unsigned entryAttributes, unsigned mask);

}  // namespace desktop::win32
