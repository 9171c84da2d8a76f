#pragma once
// Small file helpers for the harness.
#include <string>

namespace e2e {

std::string ReadFile(const std::string& path);  // "" when missing
// A file of a process under /proc (cmdline, stat, environ): "" when the
// process is gone, also when it ends between the open and the read, where
// the read fails (ESRCH) instead of finding nothing.
std::string ReadProcFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);
// A new empty directory under base, named prefix plus a unique suffix.
std::string MakeTempDir(const std::string& base, const std::string& prefix);
void RemoveTree(const std::string& path);
void CopyFile(const std::string& from, const std::string& to);
// Whether a program of that name is executable in a folder of PATH.
bool OnPath(const std::string& program);
// libfaketime's preload library where this machine's package put it (its
// folder is the architecture's), "" when there is none.
std::string FakeTimeLibrary();
// The machine's Debian release by number (12, 13, 14): os-release's VERSION_ID,
// or on testing, which has none, the number of its codename; 0 on any other
// system or release.
int DebianRelease();
// The same of an os-release text.
int DebianReleaseOf(const std::string& osRelease);
// The release as the user knows it: os-release's PRETTY_NAME ("Debian GNU/Linux
// forky/sid"), for messages.
std::string ReleaseName();
// The release as rules name it ("debian 14"), "" when unknown.
std::string Release();

}  // namespace e2e
