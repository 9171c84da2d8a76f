# The rig's screenshots: KWin's org.kde.KWin.ScreenShot2.CaptureWorkspace, raw
# 32-bit pixels over a pipe, written to stdout as a PPM (P6). KWin answers
# only a program whose desktop entry names the interface in
# X-KDE-DBUS-Restricted-Interfaces, by the path of its executable: the rig
# runs this with a copy of python3 of its own path.
# With the argument "compositing" it writes instead how KWin composes
# ("gl2", "qpainter", ...; nothing where KWin does not say).
import os
import sys
import threading

import dbus


# The exit status when KWin has no ScreenShot2 (KWin 6.3 where it cannot
# compose with OpenGL, which needs a DRM node).
NO_SCREENSHOT = 3


def compositing_type(bus):
    try:
        compositor = bus.get_object("org.kde.KWin", "/Compositor", introspect=False)
        return str(
            compositor.Get(
                "org.kde.kwin.Compositing",
                "compositingType",
                dbus_interface="org.freedesktop.DBus.Properties",
            )
        )
    except dbus.exceptions.DBusException:
        return ""


def main():
    bus = dbus.SessionBus()
    if sys.argv[1:] == ["compositing"]:
        print(compositing_type(bus))
        return
    shooter = dbus.Interface(
        bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2", introspect=False),
        "org.kde.KWin.ScreenShot2",
    )
    read_end, write_end = os.pipe()
    chunks = []

    def drain():
        with os.fdopen(read_end, "rb") as pipe:
            chunks.append(pipe.read())

    reader = threading.Thread(target=drain)
    reader.start()
    try:
        # include-cursor false: the saver hides the pointer; KWin would draw its own.
        options = dbus.Dictionary({"include-cursor": False}, signature="sv")
        results = shooter.CaptureWorkspace(options, dbus.types.UnixFd(write_end))
    except dbus.exceptions.DBusException as error:
        missing = error.get_dbus_name() == "org.freedesktop.DBus.Error.UnknownObject"
        print("shot: %s" % error, file=sys.stderr)
        sys.exit(NO_SCREENSHOT if missing else 1)
    finally:
        os.close(write_end)  # the reader's end of file
    reader.join()
    data = chunks[0]
    width, height, stride = int(results["width"]), int(results["height"]), int(results["stride"])
    if results.get("type", "raw") != "raw" or len(data) < stride * height:
        sys.exit("shot: %s, %d bytes for %dx%d" % (results.get("type"), len(data), width, height))
    # QImage's ARGB32 and RGB32 in memory on a little-endian machine: B, G, R, A.
    out = bytearray(width * height * 3)
    for y in range(height):
        row = data[y * stride : y * stride + width * 4]
        line = out[y * width * 3 : (y + 1) * width * 3]
        line[0::3] = row[2::4]
        line[1::3] = row[1::4]
        line[2::3] = row[0::4]
        out[y * width * 3 : (y + 1) * width * 3] = line
    sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(out))


main()
