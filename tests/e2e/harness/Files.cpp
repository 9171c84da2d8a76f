/*
 * Reads, writes and removes files for the harness and finds out what the machine offers: programs,
 * libfaketime and its Debian release. Missing things come back as an empty text, false or 0, while
 * a failed write, copy or directory creation throws. The release functions all read os-release
 * through OsReleaseField, and DebianReleaseOf takes the text itself, so it can be given any
 * system's.
 */
#include "Files.h"

#include <fcntl.h>
#include <glob.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace e2e {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A stream that did not open yields no characters, hence the empty text.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ReadProcFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any data came; nothing is lost by asking again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) content.clear();  // gone meanwhile: as if not there
    if (n <= 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return content;
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string MakeTempDir(const std::string& base, const std::string& prefix) {
  std::filesystem::create_directories(base);
  std::string pattern = base + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the six X in place, so pattern holds the real name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp " + pattern);
  return pattern;
}

void RemoveTree(const std::string& path) {
  // With an error code remove_all does not throw for a failed removal, and a missing path is no
  // error, so tear-down can go on.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void CopyFile(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string FakeTimeLibrary() {
  glob_t found = {};
  std::string path;
  if (glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
    path = found.gl_pathv[0];
  }
  // found starts zeroed, so it can be freed also when glob matched nothing; path already has its
  // own copy.
  globfree(&found);
  if (path.empty() && FileExists("/usr/lib/faketime/libfaketime.so.1")) {
    path = "/usr/lib/faketime/libfaketime.so.1";
  }
  return path;
}

namespace {

// An os-release field, without its quotes; "" when missing.
std::string OsReleaseField(const std::string& osRelease, const std::string& name) {
  std::stringstream lines(osRelease);
  for (std::string line; std::getline(lines, line);) {
    // The name must start the line and be followed by "=": a search for ID passes over
    // VERSION_ID=13.
    if (line.rfind(name + "=", 0) != 0) continue;
    std::string value = line.substr(name.size() + 1);
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    return value;
  }
  return "";
}

}  // namespace

int DebianReleaseOf(const std::string& osRelease) {
  if (OsReleaseField(osRelease, "ID") != "debian") return 0;
  static const struct {
    const char* codename;
    int number;
  } kReleases[] = {{"bookworm", 12}, {"trixie", 13}, {"forky", 14}};
  const std::string version = OsReleaseField(osRelease, "VERSION_ID");
  const std::string codename = OsReleaseField(osRelease, "VERSION_CODENAME");
  for (const auto& release : kReleases) {
    // The codename counts only without a VERSION_ID: "13" gives 13, none with forky gives 14, and
    // "11" gives 0 whatever its codename.
    if (version.empty() ? codename == release.codename
                        : version == std::to_string(release.number)) {
      return release.number;
    }
  }
  return 0;
}

int DebianRelease() { return DebianReleaseOf(ReadFile("/etc/os-release")); }

std::string ReleaseName() {
  const std::string text = ReadFile("/etc/os-release");
  std::string name = OsReleaseField(text, "PRETTY_NAME");
  if (name.empty()) name = OsReleaseField(text, "ID");
  return name.empty() ? "unknown" : name;
}

std::string Release() {
  const int number = DebianRelease();
  return number ? "debian " + std::to_string(number) : "";
}

}  // namespace e2e
