#pragma once
// The package's files where the package puts them, for hosts that look only
// there (MATE's screen saver runs hacks only from /usr/libexec/xscreensaver):
// the build tree installed into a folder, or an unpacked .deb, shown over the
// machine's own folders inside a mount namespace of the host's, so nothing of
// the machine changes. Needs root.
#include <string>
#include <vector>

namespace e2e {

// Where the package puts the hack, and the command lines of the hosts name it.
constexpr char kInstalledHack[] = "/usr/libexec/xscreensaver/binaryledclock";

class PackageRoot {
 public:
  // BLC_E2E_PACKAGE_ROOT names an unpacked .deb to use; else the build tree is
  // installed under folder with prefix /usr. Throws std::runtime_error.
  explicit PackageRoot(const std::string& folder);

  const std::string& Root() const { return root_; }
  // argv run with the package's folders laid over the machine's: the hacks'
  // folder and the screen savers' desktop entries, each the union of both.
  std::vector<std::string> Command(const std::vector<std::string>& argv) const;

 private:
  std::string root_;
};

}  // namespace e2e
