#!/usr/bin/env bash
# Installs the Debian packages a task needs: run (build and run the saver),
# package (build the release packages), test (everything scripts/test.sh runs)
# or bench. As root it installs what is missing; otherwise it prints the one
# install line and fails.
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
  debian-12 | debian-bookworm) clang_runtime=libclang-rt-14-dev idle_tools=(xautolock xss-lock)
    kde_sycoca=libkf5service-bin wine=(wine wine64) desks=() ;;
  # xautolock is gone from Debian 13; its tests skip there. KWin 6 comes
  # with KDE Frameworks 6 (kbuildsycoca6). Debian 13 adds labwc (wlr-randr lays
  # out its outputs) and Xfce's screen saver (xfconf-query sets its settings,
  # garcon its list); their rigs skip on 12, which has neither.
  debian-13 | debian-trixie) clang_runtime=libclang-rt-dev idle_tools=(xss-lock) kde_sycoca=libkf6service-bin
    wine=(wine wine64) desks=(labwc wlr-randr xfce4-screensaver xfconf gir1.2-garcon-1.0) ;;
  # Debian 14 has xautolock again and no Wine (held in unstable): the Windows
  # suites skip there, and scripts/run.sh says how to get it.
  debian-14 | debian-forky) clang_runtime=libclang-rt-dev idle_tools=(xautolock xss-lock)
    kde_sycoca=libkf6service-bin wine=() desks=(labwc wlr-randr xfce4-screensaver xfconf gir1.2-garcon-1.0) ;;
  *)
    echo "deps.sh: this is $pretty; it knows the packages of Debian 12 (bookworm), 13 (trixie)" \
      "and 14 (forky) only. Install the packages named in $0 by hand." >&2
    exit 1
    ;;
esac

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
# The saver on its own: the idle tools that start it, and the stand-in login
# manager xss-lock needs on a private bus; systemd's reader of XDG autostart
# entries, for the watcher's.
test_packages+=("${idle_tools[@]}" python3-dbus systemd)
# The hack on a Wayland desk: sway headless with XWayland, its idle tool, and
# the rig's screenshots, keys and pointer client (built with wayland-scanner).
test_packages+=(sway swaybg swayidle xwayland grim wtype libwayland-dev libwayland-bin)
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
# pkg-config), and checking them.
package_packages=(cmake make g++ g++-mingw-w64-x86-64 lld zip libx11-dev libxrandr-dev libxi-dev libxss-dev libasound2-dev
  libsystemd-dev libwayland-dev libwayland-bin wayland-protocols pkgconf dpkg-dev)
test_packages+=("${package_packages[@]}" unzip lintian libxml2-utils)
# strace: the idle watcher's poll timeouts (bench/idle.sh).
bench_packages=("${test_packages[@]}" libbenchmark-dev valgrind x11-apps gnuplot-nox strace)

case "$task" in
  run) wanted=("${run_packages[@]}") ;;
  package) wanted=("${package_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  bench) wanted=("${bench_packages[@]}") ;;
  *) echo "usage: $0 run|package|test|bench" >&2; exit 2 ;;
esac

# Each package once, in the order first named.
# dpkg-query gives a line for each architecture a package is installed for
# (foreign ones too, under multiarch); this machine's own or "all" counts.
native=$(dpkg --print-architecture)
declare -A seen=()
missing=()
for package in "${wanted[@]}"; do
  [[ -n ${seen[$package]:-} ]] && continue
  seen[$package]=1
  statuses=$(dpkg-query -W -f='${Status} ${Architecture}\n' "$package" 2>/dev/null || true)
  grep -qE "^install ok installed ($native|all)\$" <<<"$statuses" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
