#!/usr/bin/env bash
# Installs the Debian packages a task needs: run (build and run the saver),
# package (build the release packages), test (everything scripts/test.sh runs),
# bench, or cross ARCH... (scripts/cross.sh: build and run for those Debian
# architectures); cross-arches prints those the release checks cross-build on
# this release. As root it installs what is missing; otherwise it prints the
# one install line and fails. The packages of another architecture come from
# dpkg's multiarch: as root, an architecture they need that dpkg lacks is added
# to the machine's (dpkg --add-architecture), once.
set -euo pipefail
task=${1:-test}

# The releases whose package names this knows, by number or, for testing
# (whose os-release has no VERSION_ID), by codename; each differs from the
# others only where the names below say so.
release='' pretty=unknown
if [ -r /etc/os-release ]; then
  release=$(. /etc/os-release && echo "${ID:-}-${VERSION_ID:-${VERSION_CODENAME:-}}")
  pretty=$(. /etc/os-release && echo "${PRETTY_NAME:-${ID:-unknown}}")
fi
case "$release" in
  # Debian 12's qemu-user is not static; its -static one registers nothing
  # without binfmt-support. The release checks cross-build here, where the
  # published packages are built, for their architectures.
  debian-12 | debian-bookworm) clang_runtime=libclang-rt-14-dev idle_tools=(xautolock xss-lock)
    kde_sycoca=libkf5service-bin wine=(wine wine64) desks=() qemu=qemu-user-static
    cross_arches=(arm64 armhf i386) ;;
  # xautolock is gone from Debian 13; its tests skip there. KWin 6 comes
  # with KDE Frameworks 6 (kbuildsycoca6). Debian 13 adds labwc (wlr-randr lays
  # out its outputs) and Xfce's screen saver (xfconf-query sets its settings,
  # garcon its list); their rigs skip on 12, which has neither.
  # Debian 13's qemu-user is static (its qemu-user-static would register
  # with the kernel through systemd).
  debian-13 | debian-trixie) clang_runtime=libclang-rt-dev idle_tools=(xss-lock) kde_sycoca=libkf6service-bin
    wine=(wine wine64) desks=(labwc wlr-randr xfce4-screensaver xfconf gir1.2-garcon-1.0) qemu=qemu-user
    cross_arches=() ;;
  # Debian 14 has xautolock again and no Wine (held in unstable): the Windows
  # suites skip there, and scripts/run.sh says how to get it.
  debian-14 | debian-forky) clang_runtime=libclang-rt-dev idle_tools=(xautolock xss-lock)
    kde_sycoca=libkf6service-bin wine=() desks=(labwc wlr-randr xfce4-screensaver xfconf gir1.2-garcon-1.0)
    qemu=qemu-user cross_arches=() ;;
  *)
    echo "deps.sh: this is $pretty; it knows the packages of Debian 12 (bookworm), 13 (trixie)" \
      "and 14 (forky) only. Install the packages named in $0 by hand." >&2
    exit 1
    ;;
esac

# The architectures this release's checks cross-build (tests/release/run.sh).
if [ "$task" = cross-arches ]; then
  echo "${cross_arches[*]}"
  exit 0
fi

run_packages=(cmake make g++ g++-mingw-w64-x86-64 lld "${wine[@]}" xvfb imagemagick x11-utils)
test_packages=("${run_packages[@]}" libgtest-dev libgmock-dev xdotool sox libfaketime faketime
  libx11-dev libxrandr-dev libxi-dev libxss-dev libxtst-dev libxfixes-dev libsystemd-dev pkgconf clang "$clang_runtime"
  libasound2-dev xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils)
# The Linux hack: its real hosts (XScreenSaver, MATE's screen saver with a
# session bus and the menu library it lists themes with, xsecurelock), the
# checks of its settings file, desktop entry and manual page, and the format
# check of the C++ files; a window manager for the saver on its own.
test_packages+=(xscreensaver libxml2-utils mate-screensaver dbus-daemon
  libglib2.0-bin dconf-gsettings-backend xsecurelock
  python3-gi gir1.2-matemenu-2.0 desktop-file-utils man-db clang-format openbox)
# The software centres' view of the package: AppStream's validator and
# compose, which reads the SVG icon only with librsvg's loader (a Recommends).
test_packages+=(appstream appstream-compose librsvg2-common)
# The saver on its own: the idle tools that start it, and the stand-in login
# manager xss-lock needs on a private bus; systemd's reader of XDG autostart
# entries, for the watcher's.
test_packages+=("${idle_tools[@]}" python3-dbus systemd)
# The hack on a Wayland desk: sway headless with XWayland, its idle tool, and
# the rig's screenshots and its keyboard and pointer clients (built with
# wayland-scanner; the keyboard reads the compositor's keymap with libxkbcommon).
test_packages+=(sway swaybg swayidle xwayland grim libwayland-dev libwayland-bin libxkbcommon-dev)
# The watcher on GNOME: gnome-shell headless (mutter's idle monitor, remote
# desktop and screenshots over the session bus).
test_packages+=(gnome-shell)
# The hack on KDE Plasma's compositor: KWin with XWayland, the protocol of its
# fake input, and the tool that lets its desktop entries authorise the rig's
# input and screenshot clients (which reach KWin's D-Bus with python3-dbus).
test_packages+=(kwin-wayland plasma-wayland-protocols "$kde_sycoca")
# The hack on labwc, and under Xfce's screen saver (Debian 13).
test_packages+=("${desks[@]}")
# The release packages: building them (the idle watcher's GNOME source needs
# sd-bus from libsystemd, its Wayland source libwayland-client and
# wayland-protocols' XML, turned into code by wayland-scanner; both found with
# pkg-config; the Debian package's Build-Depends in debian/control, with
# GoogleTest for its unit suites, and the source package's tools), and
# checking them (lintian; autopkgtest runs debian/tests).
package_packages=(cmake make g++ g++-mingw-w64-x86-64 lld zip libx11-dev libxrandr-dev libxi-dev libxss-dev libasound2-dev
  libsystemd-dev libwayland-dev libwayland-bin wayland-protocols pkgconf dpkg-dev build-essential debhelper libgtest-dev
  git xz-utils)
# autopkgtest's run of debian/tests installs their Depends (xwd is x11-apps')
# from these: a Debian root runs its tests offline.
test_packages+=("${package_packages[@]}" unzip lintian libxml2-utils autopkgtest python3 x11-apps)
# Building for another architecture: Debian's cross compilers, qemu-user to
# run its programs, the host tools of the build, and as packages of that
# architecture the libraries the programs and the unit suites link, with the
# C++ runtime that the emulated tests load (dpkg-shlibdeps wants it too).
cross_packages() {
  local arch=$1 package
  echo "crossbuild-essential-$arch $qemu cmake make dpkg-dev debhelper libwayland-bin wayland-protocols"
  for package in libstdc++6 libgtest-dev libx11-dev libxrandr-dev libxi-dev libxss-dev \
    libasound2-dev libsystemd-dev libwayland-dev pkgconf; do
    echo "$package:$arch"
  done
}
# The release checks cross-build for this release's architectures.
for arch in "${cross_arches[@]}"; do
  read -r -a packages <<<"$(cross_packages "$arch" | tr '\n' ' ')"
  test_packages+=("${packages[@]}")
done
# strace: the idle watcher's poll timeouts (bench/idle.sh).
bench_packages=("${test_packages[@]}" libbenchmark-dev valgrind x11-apps gnuplot-nox strace)

case "$task" in
  run) wanted=("${run_packages[@]}") ;;
  package) wanted=("${package_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  bench) wanted=("${bench_packages[@]}") ;;
  cross)
    [ $# -ge 2 ] || { echo "usage: $0 cross ARCH..." >&2; exit 2; }
    wanted=()
    for arch in "${@:2}"; do
      read -r -a packages <<<"$(cross_packages "$arch" | tr '\n' ' ')"
      wanted+=("${packages[@]}")
    done
    ;;
  *) echo "usage: $0 run|package|test|bench|cross ARCH...|cross-arches" >&2; exit 2 ;;
esac

# Whether PACKAGE[:ARCH] is installed: a plain name means the machine's own
# architecture (or all), as apt reads it, though dpkg also lists the same
# library installed for another architecture.
native=$(dpkg --print-architecture)
installed() {
  local name=${1%%:*} arch=$native
  [[ $1 != *:* ]] || arch=${1##*:}
  dpkg-query -W -f='${Architecture} ${Status}\n' "$name" 2>/dev/null |
    grep -qE "^($arch|all) install ok installed\$"
}

# Each package once, in the order first named.
declare -A seen=()
missing=()
for package in "${wanted[@]}"; do
  [[ -n ${seen[$package]:-} ]] && continue
  seen[$package]=1
  installed "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# The architectures that the missing packages name and dpkg lacks.
known=" $native $(dpkg --print-foreign-architectures | tr '\n' ' ')"
added=()
for package in "${missing[@]}"; do
  arch=${package##*:}
  [[ $package == *:* && $known != *" $arch "* ]] || continue
  added+=("$arch")
  known+="$arch "
done

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them with:" >&2
  for arch in "${added[@]}"; do echo "  sudo dpkg --add-architecture $arch" >&2; done
  [ ${#added[@]} -eq 0 ] || echo "  sudo apt-get update" >&2
  echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
for arch in "${added[@]}"; do
  echo "Adding the architecture $arch to dpkg's (for its libraries)" >&2
  dpkg --add-architecture "$arch"
done
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
