#pragma once
// Small file helpers for the harness.
#include <string>

namespace e2e {

std::string ReadFile(const std::string& path);  // "" when missing
void WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);
// A new empty directory under base, named prefix plus a unique suffix.
std::string MakeTempDir(const std::string& base, const std::string& prefix);
void RemoveTree(const std::string& path);
void CopyFile(const std::string& from, const std::string& to);

}  // namespace e2e
