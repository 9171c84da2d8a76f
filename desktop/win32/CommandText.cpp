/*
 * Plain string and bit rules, free of system calls and shared state: splitting a command line,
 * cutting a path to its folder, and filtering directory entries.
 */
#include "desktop/win32/CommandText.h"

#include <cstddef>

namespace desktop::win32 {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string ArgumentsOf(const std::string& commandLine) {
  std::size_t pos = 0;
  if (!commandLine.empty() && commandLine[0] == '"') {
    const std::size_t close = commandLine.find('"', 1);
    // An unclosed quote makes the whole line the program's name, so no arguments remain.
    if (close == std::string::npos) return "";
    pos = close + 1;
  } else {
    while (pos < commandLine.size() && !IsBlank(commandLine[pos])) ++pos;
  }
  // With two blanks before "/s" the result is " /s": the second one stays.
  if (pos < commandLine.size() && IsBlank(commandLine[pos])) ++pos;
  return commandLine.substr(pos);
}

std::string FolderOf(const std::string& modulePath) {
  const std::size_t slash = modulePath.find_last_of('\\');
  if (slash == std::string::npos) return "";
  // "C:\x.scr" keeps its root backslash: "C:" alone would mean the drive's current folder.
  if (slash == 2 && modulePath[1] == ':') return modulePath.substr(0, 3);
  return modulePath.substr(0, slash);
}

bool DirFinds(unsigned entryAttributes, unsigned mask) {
  // Other bits, such as read-only, never hide an entry. Hidden plus system (0x6) under mask 0x2
  // leaves 0x4, so it is not found.
  const unsigned special =
      entryAttributes & (kAttributeHidden | kAttributeSystem | kAttributeDirectory);
  return (special & ~mask) == 0;
}

}  // namespace desktop::win32
