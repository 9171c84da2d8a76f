/*
 * Settles in the constructor on a tree that holds the package, then builds command lines whose
 * shell lays that tree over the machine's folders and becomes the host.
 */
#include "PackageRoot.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "Files.h"
#include "Process.h"

namespace e2e {

namespace {

// The folders of the package that a host reads, below the root.
const char* const kOverlaid[] = {"/usr/libexec/xscreensaver",
                                 "/usr/share/applications/screensavers"};

}  // namespace

PackageRoot::PackageRoot(const std::string& folder) {
  // A variable set but empty counts as unset.
  if (const char* unpacked = std::getenv("BLC_E2E_PACKAGE_ROOT"); unpacked && *unpacked) {
    root_ = unpacked;
  } else {
    root_ = folder;
    SpawnOptions install;
    install.argv = {"cmake", "--install", BLC_NATIVE_TREE, "--prefix", root_ + "/usr"};
    install.stdoutPath = folder + ".install.log";
    install.stderrPath = folder + ".install.log";
    if (RunToEnd(install, std::chrono::seconds(60)) != 0) {
      throw std::runtime_error("cmake --install failed: " + ReadFile(folder + ".install.log"));
    }
  }
  // An unpacked tree is checked like an installed one, so a wrong root fails here and not later in
  // a mount.
  for (const char* path : kOverlaid) {
    if (!FileExists(root_ + path)) throw std::runtime_error("the package has no " + root_ + path);
  }
}

std::vector<std::string> PackageRoot::Command(const std::vector<std::string>& argv) const {
  // A read-only overlay of two lower folders: the package's above the machine's.
  std::string mounts;
  // The folder listed first in lowerdir wins where both have a name. The && keeps the host from
  // starting after a failed mount.
  for (const char* path : kOverlaid) {
    mounts += "mount -t overlay overlay -o lowerdir=\"$0\"" + std::string(path) + ":" + path + " " +
              path + " && ";
  }
  // The word after the script, root_, becomes $0, and argv becomes $@.
  std::vector<std::string> command = {"unshare", "--mount", "--propagation",        "private",
                                      "sh",      "-c",      mounts + "exec \"$@\"", root_};
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

}  // namespace e2e
