#!/usr/bin/python3
# The themes Xfce's screen saver offers, read the way it reads them (its menu
# through garcon, with no desktop environment set, as the daemon and the
# preferences dialog leave it): one line per theme shown, its id (the desktop
# file id without .desktop, the name the settings store) and its command.
import gi

gi.require_version("Garcon", "1.0")
from gi.repository import Garcon  # noqa: E402

menu = Garcon.Menu.new_for_path("/etc/xdg/menus/xfce4-screensavers.menu")
menu.load(None)
for item in menu.get_items():
    if item.get_hidden() or item.get_no_display() or not item.get_show_in_environment():
        continue
    theme = item.get_desktop_id().removesuffix(".desktop")
    print(f"{theme}\t{item.get_command()}")
