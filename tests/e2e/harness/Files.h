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
// The machine's release as /etc/os-release names it ("debian 13"), "" when unknown.
std::string Release();

}  // namespace e2e
