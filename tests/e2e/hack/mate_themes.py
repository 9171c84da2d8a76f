#!/usr/bin/python3
# The themes MATE's screen saver offers, read the way it reads them (its menu
# through libmate-menu): one line per theme, its id and its command.
import gi

gi.require_version("MateMenu", "2.0")
from gi.repository import MateMenu  # noqa: E402


def walk(directory):
    items = directory.iter()
    while True:
        kind = items.next()
        if kind == MateMenu.TreeItemType.INVALID:
            return
        if kind == MateMenu.TreeItemType.ENTRY:
            entry = items.get_entry()
            theme = entry.get_desktop_file_id().removesuffix(".desktop")
            print(f"{theme}\t{entry.get_app_info().get_commandline()}")
        elif kind == MateMenu.TreeItemType.DIRECTORY:
            walk(items.get_directory())


tree = MateMenu.Tree.new("mate-screensavers.menu", MateMenu.TreeFlags.NONE)
tree.load_sync()
walk(tree.get_root_directory())
