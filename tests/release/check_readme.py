#!/usr/bin/env python3
"""Runs the command lines of a README's code blocks against the Debian package.

Usage: check_readme.py DEB README
       check_readme.py selftest DEB

Every line of a fenced or indented code block is a command line (a shell
line, or a line of a configuration such as sway's "exec ..."). Each is looked
up in RULES, the first rule whose pattern matches the command as the shell
splits it checks it against the package: the unpacked .deb, or with
BLC_DEB_INSTALL=1 (a machine made for the run) the package installed for real
by the README's own install line and removed at the end. Our program is run on
an Xvfb display of its own (from BLC_E2E_DISPLAY_FIRST on, default 90). Files
the lines write go to a temporary home. A line no rule matches fails: "README
line N: no check for: ...".

To add a rule: add a Rule(pattern, check) to RULES, where pattern is a regular
expression that must match the whole command as spell() writes it (after
sudo, env, exec, variables and redirections are taken off), and check is one
of the check_* functions below (or a new one, general enough for a kind of
line, never for one line). A program that other rules only name goes into
PROGRAMS with the package it comes from.

selftest: a README that drifted (tests/release/fixture/drifted.md) fails with
the message for each of its faults, and its good lines pass.
"""
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCREEN = (640, 480)
SAVER_TITLE = "Binary LED Clock"

# Programs the lines name: the package each comes from, and the releases
# (ID-VERSION_ID of /etc/os-release) that lack it, as the README says.
PROGRAMS = {
    "apt": ("apt", ()),
    "apt-get": ("apt", ()),
    "cmake": ("cmake", ()),
    "cp": ("coreutils", ()),
    "dpkg-buildpackage": ("dpkg-dev", ()),
    "dpkg-source": ("dpkg-dev", ()),
    "echo": ("coreutils", ()),
    "gsettings": ("libglib2.0-bin", ()),
    "man": ("man-db", ()),
    "mkdir": ("coreutils", ()),
    "printf": ("coreutils", ()),
    "swayidle": ("swayidle", ()),
    "systemctl": ("systemd", ()),
    "xautolock": ("xautolock", ("debian-13",)),
    "xrandr": ("x11-xserver-utils", ()),
    "xsecurelock": ("xsecurelock", ()),
    "xset": ("x11-xserver-utils", ()),
    "xss-lock": ("xss-lock", ()),
}

# Schemas that gsettings lines may name, and the package that installs each
# (the key is checked where the schema is installed).
SCHEMAS = {
    "org.cinnamon.desktop.screensaver": "cinnamon-desktop-data",
    "org.cinnamon.desktop.session": "cinnamon-desktop-data",
    "org.gnome.desktop.screensaver": "gsettings-desktop-schemas",
    "org.gnome.desktop.session": "gsettings-desktop-schemas",
    "org.mate.screensaver": "mate-screensaver-common",
    "org.mate.session": "mate-session-manager",
}


class Failure(Exception):
    pass


def release():
    fields = {}
    try:
        with open("/etc/os-release") as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                fields[key] = value.strip('"')
    except OSError:
        pass
    # Testing has no VERSION_ID, only the codename of the release it becomes.
    codenames = {"bookworm": "12", "trixie": "13", "forky": "14"}
    version = fields.get("VERSION_ID") or codenames.get(fields.get("VERSION_CODENAME", ""), "")
    return "%s-%s" % (fields.get("ID", "unknown"), version)


def run(argv, **kwargs):
    kwargs.setdefault("stdout", subprocess.PIPE)
    kwargs.setdefault("stderr", subprocess.STDOUT)
    kwargs.setdefault("timeout", 120)
    return subprocess.run(argv, text=True, **kwargs)


def installable(package):
    policy = run(["apt-cache", "policy", package]).stdout
    match = re.search(r"Candidate: (\S+)", policy)
    return bool(match) and match.group(1) != "(none)"


def dpkg_architectures():
    """The machine's architecture and the foreign ones dpkg has: apt finds packages of these only."""
    return set(run(["dpkg", "--print-architecture"]).stdout.split() +
               run(["dpkg", "--print-foreign-architectures"]).stdout.split())


def known_architecture(arch):
    return arch in run(["dpkg-architecture", "-L"]).stdout.split()


class Display:
    """An Xvfb of our own, started when a line first needs one."""

    def __init__(self):
        self.name = None
        self.server = None

    def get(self):
        if self.name:
            return self.name
        first = int(os.environ.get("BLC_E2E_DISPLAY_FIRST", "90"))
        for number in range(first, first + 40):
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            server = subprocess.Popen(
                ["Xvfb", ":%d" % number, "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(150):
                if server.poll() is not None:
                    break
                try:
                    with open("/tmp/.X%d-lock" % number) as lock:
                        owned = lock.read().strip() == str(server.pid)
                except OSError:
                    owned = False
                if owned and run(["xdpyinfo", "-display", ":%d" % number]).returncode == 0:
                    self.name, self.server = ":%d" % number, server
                    return self.name
                time.sleep(0.1)
            if server.poll() is None:
                server.kill()
            server.wait()  # lost the number to another run: the next one
        raise Failure("no free X display for Xvfb from :%d on" % first)

    def close(self):
        if self.server:
            self.server.terminate()
            self.server.wait()


class Package:
    """The .deb's files, unpacked or installed, and what the lines left behind."""

    def __init__(self, deb, work):
        self.deb = os.path.abspath(deb)
        self.install = os.environ.get("BLC_DEB_INSTALL") == "1"
        self.installed = False
        self.version = run(["dpkg-deb", "--field", self.deb, "Version"]).stdout.strip()
        self.unpacked = os.path.join(work, "root")
        os.makedirs(self.unpacked)
        if run(["dpkg-deb", "-x", self.deb, self.unpacked]).returncode != 0:
            raise Failure("%s does not unpack" % self.deb)
        listing = run(["dpkg-deb", "--contents", self.deb]).stdout
        # "./usr/bin/binaryledclock -> ../libexec/..." as /usr/bin/binaryledclock
        self.files = {line.split()[5].lstrip(".").rstrip("/") or "/" for line in listing.splitlines()}
        self.home = os.path.join(work, "home")
        os.makedirs(self.home)
        self.display = Display()
        self.tree = None  # the README's folder, for the developers' lines
        self.source = None  # the source package's folder, once a line unpacked it and went there
        self.tarballs = []  # upstream tarballs the lines made
        self.source_given = False  # no source package beside the .deb: this tree stands in
        self.notes = []
        self.seen = []

    def path(self, path):
        """Where a path the README names is found: the package's own paths in
        the unpacked tree until it is installed, a ~ path in the home."""
        if path.startswith("~/"):
            return os.path.join(self.home, path[2:])
        if path.rstrip("/") in self.files and not self.installed:
            return self.unpacked + path
        return path

    def has(self, path):
        return path.rstrip("/") in self.files

    def env(self):
        env = dict(os.environ, HOME=self.home, DISPLAY=self.display.get(), LANG="C.UTF-8")
        env.pop("XSCREENSAVER_WINDOW", None)
        env.pop("WAYLAND_DISPLAY", None)
        return env


# ---- the checks: each takes the package and the command, raises Failure ----


class Command:
    def __init__(self, words, env, redirect, text, append=False):
        self.words, self.env, self.redirect, self.text = words, env, redirect, text
        self.append = append  # >> rather than >
        # As the line spells it, for the messages.
        self.line = " ".join(["%s=%s" % item for item in env.items()] + [text]).strip()


def need_program(package, name):
    if "/" in name:
        return
    if shutil.which(name):
        return
    source, lacking = PROGRAMS.get(name, (None, ()))
    if source is None:
        raise Failure("%s: not installed, and PROGRAMS names no package for it" % name)
    if release() in lacking:
        package.notes.append("%s is not in %s (its line is for another release)" % (name, release()))
        return
    if not installable(source):
        raise Failure("%s: not installed, and its package %s is not installable here" % (name, source))


def need_path(package, path):
    """A path under /usr/ that a line names: our package's, or one that exists."""
    if not path.startswith("/usr/"):
        return
    if package.has(path):
        return
    if "binaryledclock" in path or not os.path.exists(path):
        raise Failure("%s is not in the package" % path)


def check_install_deb(package, command):
    name = command.words[-1][2:]
    if name != os.path.basename(package.deb):
        raise Failure("names %s, the package is %s" % (name, os.path.basename(package.deb)))
    folder = tempfile.mkdtemp(dir=package.home)
    os.symlink(package.deb, os.path.join(folder, name))
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    argv = command.words[:-1] + (["-y"] if package.install else ["--simulate"]) + ["./" + name]
    done = run(argv, cwd=folder, env=env, timeout=600)
    if done.returncode != 0:
        raise Failure("%s exited with status %d:\n%s" % (shlex.join(argv), done.returncode, done.stdout))
    if package.install:
        package.installed = True
        owned = run(["dpkg-query", "-L", "binaryledclock"]).stdout.split()
        missing = package.files - set(owned) - {"/", "/usr"}
        if missing:
            raise Failure("installed, but dpkg does not list %s" % ", ".join(sorted(missing)))


def check_packages(package, command):
    for name in command.words[2:]:
        arch = name.partition(":")[2]
        if arch and arch not in dpkg_architectures():
            if not known_architecture(arch):
                raise Failure("%s: no Debian architecture %s" % (name, arch))
            package.notes.append("%s not looked up: %s is not one of dpkg's architectures here" % (name, arch))
        elif not installable(name):
            raise Failure("package %s is not installable here" % name)


def check_add_architecture(package, command):
    """dpkg --add-architecture ARCH: one that dpkg knows (the line is not run: it changes the machine)."""
    if not known_architecture(command.words[-1]):
        raise Failure("dpkg knows no architecture %s" % command.words[-1])


def check_manual_page(package, command):
    pages = [f for f in package.files if re.match(r"/usr/share/man/man\d/binaryledclock\.\d(\.gz)?$", f)]
    if not pages:
        raise Failure("the package has no manual page binaryledclock")
    argv = ["man", "binaryledclock"] if package.installed else ["man", "-l", package.path(pages[0])]
    env = dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH="80", MAN_KEEP_FORMATTING="")
    done = run(argv, env=env, stderr=subprocess.PIPE)
    if done.returncode != 0 or done.stderr.strip() or "binaryledclock" not in done.stdout:
        raise Failure("%s: status %d, %s" % (shlex.join(argv), done.returncode,
                                              done.stderr.strip() or "no page shown"))


def screen_shows_clock(package):
    """The lamps, dim or lit red on black, are on the screen."""
    shot = subprocess.run(["import", "-display", package.display.get(), "-window", "root", "-depth", "8",
                           "rgb:-"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30).stdout
    red = sum(1 for i in range(0, len(shot) - 2, 3) if shot[i] >= 40 and shot[i + 1] < 20 and shot[i + 2] < 20)
    return red > 1000


def saver_windows(package):
    """The saver's windows that cover the whole screen."""
    tree = run(["xwininfo", "-display", package.display.get(), "-root", "-children"]).stdout
    size = "%dx%d+0+0" % SCREEN
    return [line for line in tree.splitlines() if '"%s"' % SAVER_TITLE in line and size in line]


def wait_until(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.2)
    return condition()


def end(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise Failure("did not end within 10 s of SIGTERM")


def start(package, argv, env):
    """Our program on a black screen (a clock left on the root by an earlier
    line would pass the next line's look): still running after 1.5 s."""
    run(["xsetroot", "-display", package.display.get(), "-solid", "black"])
    if screen_shows_clock(package):
        raise Failure("the screen shows the clock before the program starts")
    output = tempfile.TemporaryFile(mode="w+")
    process = subprocess.Popen(argv, env=env, stdout=output, stderr=subprocess.STDOUT, text=True)
    if wait_until(lambda: process.poll() is not None, 1.5):
        output.seek(0)
        raise Failure("exited with status %d: %s" % (process.returncode, output.read().strip()))
    return process


def our_program(package, command):
    """Where the line's program name leads: /usr/bin's link for the bare name."""
    name = command.words[0]
    path = "/usr/bin/binaryledclock" if name == "binaryledclock" else name
    if not package.has(path):
        raise Failure("%s is not in the package%s" % (path, " (the bare name needs it on the PATH)"
                                                      if name == "binaryledclock" else ""))
    return package.path(path)


def check_our_program(package, command):
    program = our_program(package, command)
    options = command.words[1:]
    env = package.env()
    env.update(command.env)
    argv = [program] + options
    if options in (["--help"], ["-help"]):
        done = run(argv, env=env)
        if done.returncode != 0 or not done.stdout.startswith("usage: binaryledclock"):
            raise Failure("exited with status %d: %s" % (done.returncode, done.stdout.strip()))
        return
    if options in (["--version"], ["-version"]):
        done = run(argv, env=env)
        if done.stdout.strip() != "binaryledclock " + package.version:
            raise Failure("says %r, not binaryledclock %s" % (done.stdout.strip(), package.version))
        return
    modes = [o.lstrip("-") for o in options if o.lstrip("-") in ("saver", "idle", "root", "window-id")]
    if modes == ["idle"]:
        # The README's idle time, too long to wait for: running and no saver
        # yet; then the same with one second, which must start the saver.
        watcher = start(package, argv, env)
        try:
            if saver_windows(package):
                raise Failure("a saver is shown at once")
        finally:
            end(watcher)
        seconds = options.index("--idle" if "--idle" in options else "-idle") + 1
        quick = argv[:1] + options[:seconds] + ["1"] + options[seconds + 1:]
        watcher = start(package, quick, env)
        try:
            if not wait_until(lambda: saver_windows(package) and screen_shows_clock(package), 10):
                raise Failure("with --idle 1 no saver showed the clock within 10 s")
        finally:
            end(watcher)
        if not wait_until(lambda: not saver_windows(package), 10):
            raise Failure("the saver outlived the watcher by 10 s")
        return
    process = start(package, argv, env)
    try:
        if modes == ["saver"]:
            if not wait_until(lambda: saver_windows(package) and screen_shows_clock(package), 10):
                raise Failure("no window %r over the screen showing the clock within 10 s" % SAVER_TITLE)
        elif modes == ["root"] or env.get("XSCREENSAVER_WINDOW"):
            if not wait_until(lambda: screen_shows_clock(package), 10):
                raise Failure("the clock is not on the root window within 10 s")
        else:
            raise Failure("no check for our program with %s" % (shlex.join(options) or "no option"))
        if process.poll() is not None:
            raise Failure("ended by itself with status %d" % process.returncode)
    finally:
        end(process)


def check_program(package, command):
    need_program(package, command.words[0])


def check_x_client(package, command):
    """A setting of the X server (xset): it runs on our display."""
    need_program(package, command.words[0])
    done = run(command.words, env=package.env())
    if done.returncode != 0:
        raise Failure("exited with status %d: %s" % (done.returncode, done.stdout.strip()))


def check_idle_tool(package, command):
    """The tool exists; each command it is given to run is a line of its own."""
    need_program(package, command.words[0])
    words, inner = command.words[1:], []
    tool = command.words[0]
    if tool == "xss-lock":
        if "--" not in words:
            raise Failure("xss-lock runs nothing without --")
        inner.append(spell(words[words.index("--") + 1:]))
    elif tool == "xautolock":
        for i, word in enumerate(words[:-1]):
            if word in ("-locker", "-notifier", "-killer", "-nowlocker"):
                inner.append(words[i + 1])
    elif tool == "swayidle":
        i = 0
        while i < len(words):
            word = words[i]
            if word in ("-C", "-S"):
                i += 2
            elif word.startswith("-"):
                i += 1
            elif word == "timeout" and i + 2 < len(words):
                inner.append(words[i + 2])
                i += 3
            elif word in ("resume", "before-sleep", "after-resume", "lock", "unlock") and i + 1 < len(words):
                inner.append(words[i + 1])
                i += 2
            elif word == "idlehint":
                i += 2
            else:
                raise Failure("swayidle does not take %r" % word)
    if not inner:
        raise Failure("%s is given no command to run" % tool)
    for text in inner:
        check_text(package, text)


def check_locker(package, command):
    """xsecurelock with its saver named: a path of ours that runs as the locker
    runs it (XSCREENSAVER_WINDOW), or a saver of its own whose hack folder is ours."""
    need_program(package, command.words[0])
    saver = command.env.get("XSECURELOCK_SAVER")
    if saver is None:
        return
    if "/" in saver:
        need_path(package, saver)
        root = run(["xwininfo", "-display", package.display.get(), "-root"]).stdout
        window = re.search(r"Window id: (0x[0-9a-f]+)", root).group(1)
        check_our_program(package, Command([saver], {"XSCREENSAVER_WINDOW": window}, None, saver))
        package.seen.append("our_program")
    elif shutil.which("xsecurelock") and not os.path.exists("/usr/libexec/xsecurelock/" + saver):
        raise Failure("xsecurelock has no saver %s in /usr/libexec/xsecurelock" % saver)
    hacks = command.env.get("XSECURELOCK_XSCREENSAVER_PATH")
    if hacks is not None and not package.has(hacks.rstrip("/") + "/binaryledclock"):
        raise Failure("%s holds no binaryledclock in the package" % hacks)


def check_write_into_home(package, command):
    """printf or echo into a file of the home, which is then checked as what it
    is: ~/.xscreensaver's hacks and each line of an autostart script are lines too."""
    if not command.redirect or not command.redirect.startswith("~/"):
        raise Failure("%s writes to no file of the home" % command.words[0])
    target = package.path(command.redirect)
    with open(target, "a" if command.append else "w") as out:
        done = subprocess.run(command.words, stdout=out, stderr=subprocess.PIPE, text=True, timeout=30)
    if done.returncode != 0:
        raise Failure("exited with status %d: %s" % (done.returncode, done.stderr.strip()))
    if os.path.basename(target) == ".xscreensaver":
        check_xscreensaver_file(package, target)
    elif os.path.basename(target) == "autostart":
        with open(target) as f:
            for line in f:
                if line.strip() and not line.lstrip().startswith("#"):
                    check_text(package, line)
    else:
        raise Failure("no check for a file named %s" % os.path.basename(target))


def check_xscreensaver_file(package, path):
    with open(path) as f:
        text = re.sub(r"\\\n", "", f.read())
    match = re.search(r"^programs:(.*)$", text, re.M)
    if not match:
        raise Failure("%s has no programs: line" % path)
    hacks = [h.strip() for h in match.group(1).split("\\n") if h.strip()]
    if not hacks:
        raise Failure("%s lists no hack" % path)
    for hack in hacks:
        # [-][GL:] ["Name"] command
        hack = re.sub(r'^-?\s*(GL:)?\s*("[^"]*")?\s*', "", hack)
        check_text(package, hack)


def check_mkdir_in_home(package, command):
    for folder in command.words[2:]:
        if not folder.startswith("~/"):
            raise Failure("mkdir outside the home: %s" % folder)
        os.makedirs(package.path(folder), exist_ok=True)


def check_copy_from_package(package, command):
    """The files it copies are the package's; a desktop entry copied is valid
    and its Exec is a line too."""
    sources, target = command.words[1:-1], command.words[-1]
    for source in sources:
        if not package.has(source):
            raise Failure("%s is not in the package" % source)
    argv = ["cp"] + [package.path(s) for s in sources] + [package.path(target)]
    done = run(argv)
    if done.returncode != 0:
        raise Failure("cp exited with status %d: %s" % (done.returncode, done.stdout.strip()))
    for source in sources:
        copied = package.path(target)
        if os.path.isdir(copied):
            copied = os.path.join(copied, os.path.basename(source))
        if copied.endswith(".desktop"):
            check_desktop_entry(package, copied)


def check_desktop_entry(package, path):
    done = run(["desktop-file-validate", path])
    if done.returncode != 0 or re.search(r": (error|warning): ", done.stdout):
        raise Failure("%s does not validate: %s" % (path, done.stdout.strip()))
    with open(path) as f:
        execs = re.findall(r"^Exec=(.*)$", f.read(), re.M)
    for line in execs:
        check_text(package, line)


def check_gsettings(package, command):
    need_program(package, "gsettings")
    schema = command.words[2]
    if schema not in SCHEMAS:
        raise Failure("schema %s: SCHEMAS names no package for it" % schema)
    if schema not in run(["gsettings", "list-schemas"]).stdout.split():
        package.notes.append("schema %s is not installed here: its key is not checked" % schema)
        if not installable(SCHEMAS[schema]):
            raise Failure("schema %s: its package %s is not installable here" % (schema, SCHEMAS[schema]))
        return
    # Set in memory only: the key must exist and take the value.
    done = run(command.words, env=dict(os.environ, GSETTINGS_BACKEND="memory"))
    if done.returncode != 0:
        raise Failure("exited with status %d: %s" % (done.returncode, done.stdout.strip()))


def check_user_unit(package, command):
    need_program(package, "systemctl")
    verbs = ("enable", "disable", "start", "stop", "restart", "mask", "unmask", "status", "daemon-reload")
    words = [w for w in command.words[2:] if w not in ("--now",)]
    if not words or words[0] not in verbs:
        raise Failure("systemctl --user %s: not a verb the README may use" % (words[0] if words else ""))
    for unit in words[1:]:
        ours = "/usr/lib/systemd/user/" + unit
        if "binaryledclock" in unit:
            if not package.has(ours):
                raise Failure("%s is not in the package" % ours)
        elif not os.path.exists(ours):
            raise Failure("no user unit %s here" % unit)


def check_repository_script(package, command):
    script = os.path.join(package.tree, command.words[0])
    if not os.access(script, os.X_OK):
        raise Failure("%s is no executable script of the tree" % command.words[0])


def check_cmake(package, command):
    """A source build's line: the folders, cache variables and targets it names are the tree's."""
    need_program(package, "cmake")
    words, tree = command.words, package.tree
    cmake_files = []
    for folder, _, names in os.walk(tree):
        if os.path.relpath(folder, tree).split(os.sep)[0] in ("build", ".git", "dist"):
            continue
        cmake_files += [os.path.join(folder, n) for n in names if n == "CMakeLists.txt" or n.endswith(".cmake")]
    text = ""
    for path in cmake_files:
        with open(path) as f:
            text += f.read()
    for i, word in enumerate(words):
        if word == "-S" and not os.path.exists(os.path.join(tree, words[i + 1], "CMakeLists.txt")):
            raise Failure("-S %s holds no CMakeLists.txt" % words[i + 1])
        if word.startswith("-D") and "=" in word:
            variable = word[2:].split("=")[0].split(":")[0]
            if not variable.startswith("CMAKE_") and not re.search(r"\b%s\b" % re.escape(variable), text):
                raise Failure("cache variable %s is named nowhere in the tree" % variable)
        if word == "--target":
            target = words[i + 1]
            if not re.search(r"add_(executable|library|custom_target)\(\s*%s\b" % re.escape(target), text):
                raise Failure("no target %s in the tree" % target)


def check_build_dep(package, command):
    """apt build-dep [-a ARCH] ./ in the source tree: apt resolves debian/control's
    Build-Depends here (for ARCH where dpkg has it)."""
    tree = package.source or package.tree
    if not os.path.exists(os.path.join(tree, "debian", "control")):
        raise Failure("%s has no debian/control" % tree)
    host = command.words[3:4] if command.words[2:3] == ["-a"] else []
    if host and host[0] not in dpkg_architectures():
        if not known_architecture(host[0]):
            raise Failure("no Debian architecture %s" % host[0])
        package.notes.append("build-dep -a %s not resolved: %s is not one of dpkg's architectures here"
                             % (host[0], host[0]))
        return
    done = run([command.words[0], "build-dep", "--simulate"] + (["-a"] + host if host else []) + ["./"],
               cwd=tree, timeout=300)
    if done.returncode != 0:
        raise Failure("apt cannot resolve the Build-Depends:\n%s" % done.stdout)


def check_package_build(package, command):
    """dpkg-buildpackage in the source tree: its options are dpkg-buildpackage's
    own, debian/rules is there, the Build-Depends are installed and the upstream
    tarball that 3.0 (quilt) needs is where the README's lines put it. (The
    build itself is scripts/package.sh's, which runs this line on the same files.)"""
    need_program(package, "dpkg-buildpackage")
    known = ("-us", "-uc", "-b", "-B", "-A", "-S", "--no-sign")
    for word in command.words[1:]:
        if word not in known and not re.fullmatch(r"-a\S+|-P\S+|-j\d*", word):
            raise Failure("dpkg-buildpackage %s: not an option the README may use" % word)
    tree = package.source or package.tree
    if not os.access(os.path.join(tree, "debian", "rules"), os.X_OK):
        raise Failure("no executable debian/rules in the source tree")
    # A cross build (-aARCH): the Build-Depends for ARCH, with the build's profiles.
    host = [w[2:] for w in command.words[1:] if re.fullmatch(r"-a\S+", w)]
    profiles = [w[2:] for w in command.words[1:] if re.fullmatch(r"-P\S+", w)]
    checkbuilddeps = ["dpkg-checkbuilddeps"] + (["-a", host[-1]] if host else []) + \
        (["-P", ",".join(profiles)] if profiles else [])
    if host and not known_architecture(host[-1]):
        raise Failure("dpkg-buildpackage -a%s: no Debian architecture %s" % (host[-1], host[-1]))
    if host and host[-1] not in dpkg_architectures():
        package.notes.append("the Build-Depends for %s not looked at: %s is not one of dpkg's architectures here"
                             % (host[-1], host[-1]))
    else:
        done = run(checkbuilddeps, cwd=tree)
        if done.returncode != 0:
            raise Failure("the Build-Depends are not all installed here: %s" % done.stdout.strip())
    fields = run(["dpkg-parsechangelog", "-l", os.path.join(tree, "debian", "changelog")]).stdout
    name = re.search(r"^Source: (\S+)$", fields, re.M).group(1)
    upstream = re.search(r"^Version: (?:\d+:)?(\S+)-[^-]+$", fields, re.M).group(1)
    orig = os.path.join(os.path.dirname(os.path.abspath(tree)), "%s_%s.orig.tar.xz" % (name, upstream))
    if package.source is None and orig not in package.tarballs and not package.source_given:
        raise Failure("no line before it makes %s" % os.path.relpath(orig, os.path.dirname(tree)))


def check_tarball_script(package, command):
    """scripts/tarball.sh COMMIT FOLDER: made here, the tarball is the release's bytes."""
    check_repository_script(package, command)
    words = command.words[1:]
    if len(words) != 2:
        raise Failure("give a commit and a folder")
    folder = os.path.normpath(os.path.join(package.tree, words[1]))
    made = tempfile.mkdtemp(dir=package.home)
    done = run([os.path.join(package.tree, command.words[0]), words[0], made], cwd=package.tree)
    if done.returncode != 0:
        raise Failure("exited with status %d: %s" % (done.returncode, done.stdout.strip()))
    tarball = done.stdout.strip().splitlines()[-1]
    # The release's tarball holds uncommitted changes where there were any.
    released = os.path.join(os.path.dirname(package.deb), os.path.basename(tarball))
    dirty = run(["git", "-C", package.tree, "status", "--porcelain", "--untracked-files=no"]).stdout.strip()
    if not os.path.exists(released) or dirty:
        package.notes.append("%s not compared with the release's" % os.path.basename(tarball))
    elif run(["cmp", tarball, released]).returncode != 0:
        raise Failure("%s differs from the release's" % os.path.basename(tarball))
    package.tarballs.append(os.path.join(folder, os.path.basename(tarball)))
    package.source, package.source_given = None, False  # the lines after it work in the clone


def check_source_package(package, command):
    """dpkg-source -x NAME.dsc: the release's source package, beside the .deb,
    unpacks into the folder that the next lines work in."""
    need_program(package, "dpkg-source")
    name = command.words[-1]
    expected = "binaryledclock_%s.dsc" % package.version.split(":")[-1]
    if name != expected:
        raise Failure("names %s, the source package is %s" % (name, expected))
    dsc = os.path.join(os.path.dirname(package.deb), name)
    if not os.path.exists(dsc):
        # (A .deb published alone.) The lines after it then read this tree
        # as the unpacked source, its tarball taken as given.
        package.notes.append("no %s beside the .deb: dpkg-source -x is not run" % name)
        package.unpacked_sources, package.source_given = [], True
        return
    work = tempfile.mkdtemp(dir=package.home)
    done = run(["dpkg-source", "-x", dsc], cwd=work, timeout=120)
    if done.returncode != 0:
        raise Failure("dpkg-source -x exited with status %d: %s" % (done.returncode, done.stdout.strip()))
    package.unpacked_sources = [os.path.join(work, d) for d in os.listdir(work)
                                if os.path.isdir(os.path.join(work, d))]


def check_cd_source(package, command):
    """cd FOLDER after dpkg-source -x: the folder it made; the next lines work there."""
    made = getattr(package, "unpacked_sources", None)
    if made is None:
        raise Failure("no dpkg-source -x line before it")
    folder = [d for d in made if os.path.basename(d) == command.words[1]]
    if made and not folder:
        raise Failure("dpkg-source -x made %s" % ", ".join(os.path.basename(d) for d in made))
    package.source = folder[0] if folder else None


class Rule:
    def __init__(self, pattern, check):
        self.pattern, self.check = re.compile(pattern), check


# First match wins; patterns match the whole command (see the top of the file).
RULES = [
    Rule(r"apt(-get)? install \./binaryledclock_\S+\.deb", check_install_deb),
    Rule(r"apt(-get)? install( [a-z0-9][a-z0-9+.-]*(:[a-z0-9]+)?)+", check_packages),
    Rule(r"apt(-get)? update", check_program),
    Rule(r"dpkg --add-architecture [a-z0-9]+", check_add_architecture),
    Rule(r"man binaryledclock", check_manual_page),
    Rule(r"(binaryledclock|/usr/\S*/binaryledclock)( .*)?", check_our_program),
    Rule(r"(printf|echo) .*", check_write_into_home),
    Rule(r"mkdir -p( ~/\S+)+", check_mkdir_in_home),
    Rule(r"cp( /usr/\S+)+ ~/\S*", check_copy_from_package),
    Rule(r"xset s( \d+ \d+| off| on)", check_x_client),
    # The output is the user's own: only the program is checked.
    Rule(r"xrandr --output \S+ --primary", check_program),
    Rule(r"(xss-lock|xautolock|swayidle) .+", check_idle_tool),
    Rule(r"xsecurelock", check_locker),
    Rule(r"gsettings set \S+ \S+ .+", check_gsettings),
    Rule(r"systemctl --user .+", check_user_unit),
    Rule(r"scripts/tarball\.sh( .*)?", check_tarball_script),
    Rule(r"scripts/[a-z0-9-]+\.sh( .*)?", check_repository_script),
    Rule(r"apt(-get)? build-dep( -a [a-z0-9]+)? \./", check_build_dep),
    Rule(r"dpkg-buildpackage( -\S+)*", check_package_build),
    Rule(r"dpkg-source -x binaryledclock_\S+\.dsc", check_source_package),
    Rule(r"cd binaryledclock-[0-9.]+", check_cd_source),
    Rule(r"cmake .+", check_cmake),
]


def split_commands(text):
    """The shell's split of a line into commands: words, the variables set
    before them, a > redirection; sudo, env and a configuration's exec (with
    i3's --no-startup-id) are taken off."""
    # A descriptor's redirection: 2>&1 goes, 2>FILE is a redirection to FILE.
    text = re.sub(r"(^|\s)\d*>&\d+(?=\s|$)", " ", text)
    text = re.sub(r"(^|\s)\d+(>>?)", r"\1\2", text)
    lexer = shlex.shlex(text, posix=True, punctuation_chars=True)
    lexer.whitespace_split = True
    commands, words = [], []
    for token in list(lexer) + [";"]:
        if token in (";", "&&", "||", "&", "|"):
            if words:
                commands.append(words)
            words = []
        else:
            words.append(token)
    parsed = []
    for words in commands:
        redirect, append = None, False
        while ">" in words or ">>" in words or "<" in words:
            i = next(i for i, w in enumerate(words) if w in (">", ">>", "<"))
            if words[i] != "<":
                redirect = words[i + 1] if i + 1 < len(words) else ""
                append = words[i] == ">>"
            words = words[:i] + words[i + 2:]
        while words and words[0] in ("sudo", "env", "exec", "--no-startup-id"):
            words = words[1:]
        env = {}
        while words and re.match(r"[A-Za-z_][A-Za-z0-9_]*=", words[0]):
            name, _, value = words.pop(0).partition("=")
            env[name] = value
        parsed.append(Command(words, env, redirect, spell(words), append))
    return parsed


def spell(words):
    """The words as the README would write them: quoted only where they hold a blank."""
    return " ".join(shlex.quote(w) if re.search(r"[\s'\"]", w) or not w else w for w in words)


def check_text(package, text):
    """Checks each command of a line (and those it runs), noting each check in package.seen."""
    for command in split_commands(text):
        rule = next((r for r in RULES if r.pattern.fullmatch(command.text)), None)
        if rule is None:
            raise Failure("no check for: %s" % command.line)
        try:
            for word in list(command.env.values()) + command.words + [command.redirect or ""]:
                need_path(package, word)
            rule.check(package, command)
        except Failure as failure:
            raise Failure("%s: %s" % (command.line, failure)) from None
        package.seen.append(rule.check.__name__[len("check_"):])


def code_lines(path):
    """(line number, text) of each command line in the fenced and indented
    blocks; a line ending in a backslash goes on in the next."""
    with open(path) as f:
        lines = f.read().split("\n")
    found, fence, content, blank, pending = [], None, 0, True, None
    for number, line in enumerate(lines, 1):
        stripped = line.strip()
        indent = len(line) - len(line.lstrip(" "))
        if fence is not None:
            if stripped.startswith(fence):
                fence = None
                continue
            code = stripped
        elif stripped.startswith("```") or stripped.startswith("~~~"):
            fence = stripped[:3]
            continue
        elif stripped and (blank or pending) and indent >= content + 4:
            code = stripped
        else:
            if stripped:
                item = re.match(r"( *)([-*+]|\d+\.) +", line)
                if item:
                    content = len(item.group(0))
                elif indent < content:
                    # A paragraph less indented than a nested item's text
                    # ends that list: its item's text starts where it does.
                    content = indent
            blank = not stripped
            continue
        if pending:
            pending = (pending[0], pending[1] + " " + code)
        elif code and not code.startswith("#"):
            pending = (number, code)
        if pending and pending[1].endswith("\\"):
            pending = (pending[0], pending[1][:-1].rstrip())
            continue
        if pending:
            found.append(pending)
            pending = None
    return found


def check_readme(deb, readme):
    work = tempfile.mkdtemp(prefix="blc-readme-")
    package = Package(deb, work)
    package.tree = os.path.dirname(os.path.abspath(readme))
    failures, lines = [], code_lines(readme)
    try:
        for number, text in lines:
            package.seen = []
            try:
                check_text(package, text)
                print("line %d: %s: ok (%s)" % (number, text, ", ".join(package.seen)))
            except Failure as failure:
                failures.append("README line %d: %s" % (number, failure))
            except (subprocess.SubprocessError, OSError, ValueError, IndexError) as error:
                failures.append("README line %d: %s: %s" % (number, text, error))
        if package.install and not package.installed:
            failures.append("no README line installs %s" % os.path.basename(package.deb))
    finally:
        package.display.close()
        if package.installed:
            run(["apt-get", "remove", "-y", "--purge", "binaryledclock"],
                env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        shutil.rmtree(work, ignore_errors=True)
    for note in sorted(set(package.notes)):
        print("note: %s" % note)
    for failure in failures:
        print("FAIL: %s" % failure, file=sys.stderr)
    if not lines:
        print("FAIL: %s has no command line" % readme, file=sys.stderr)
        return 1
    how = "installed" if package.installed else "unpacked"
    print("README: %d command lines of %s checked against the %s %s, %d failed"
          % (len(lines), os.path.basename(readme), how, os.path.basename(deb), len(failures)))
    return 1 if failures else 0


def selftest(deb):
    fixture = os.path.join(HERE, "fixture", "drifted.md")
    done = run([sys.executable, __file__, deb, fixture], env=dict(os.environ, BLC_DEB_INSTALL=""), timeout=600)
    deb_version = run(["dpkg-deb", "--field", deb, "Version"]).stdout.strip()
    expected = [
        "README line 7: XSECURELOCK_SAVER=/usr/lib/xscreensaver/binaryledclock xsecurelock: "
        "/usr/lib/xscreensaver/binaryledclock is not in the package",
        "README line 11: xss-lock -- binaryledclock --screensaver: binaryledclock --screensaver: "
        'exited with status 2: binaryledclock: unknown option "--screensaver"',
        "README line 13: no check for: frobnicate --now",
        "README line 17: swayidle -w timeout 600 'binaryledclock --idl 5': binaryledclock --idl 5: "
        "exited with status 2",
        "README line 19: cp /usr/share/binaryledclock/missing.desktop ~/.config/autostart/: "
        "/usr/share/binaryledclock/missing.desktop is not in the package",
        "README line 23: dpkg-source -x binaryledclock_0.9.0-1.dsc: names binaryledclock_0.9.0-1.dsc, "
        "the source package is binaryledclock_%s.dsc" % deb_version,
        "README line 24: dpkg-buildpackage -us -uc: no executable debian/rules in the source tree",
        "README line 28: dpkg --add-architecture arm46: dpkg knows no architecture arm46",
        "README line 29: apt install crossbuild-essential-arm64 libstdc++6:arm46: "
        "libstdc++6:arm46: no Debian architecture arm46",
        "README line 36: binaryledclock --versoin: ",
    ]
    bad = 0
    if done.returncode == 0:
        print("FAIL: the drifted README passed", file=sys.stderr)
        bad = 1
    for message in expected:
        if message not in done.stdout:
            print("FAIL: not reported: %s" % message, file=sys.stderr)
            bad = 1
    reported = len(re.findall(r"^FAIL: README line", done.stdout, re.M))
    if reported != len(expected):
        print("FAIL: %d lines reported, expected %d" % (reported, len(expected)), file=sys.stderr)
        bad = 1
    if bad:
        print(done.stdout, file=sys.stderr)
    else:
        print("selftest: each drifted line of the fixture reported, its good lines passed")
    return bad


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "selftest":
        sys.exit(selftest(sys.argv[2]))
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(check_readme(sys.argv[1], sys.argv[2]))
