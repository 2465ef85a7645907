#!/usr/bin/python3
"""A GTK 3 window that takes drops, for the X11 drag tests: an XDND target that is not ours.

gtk_drop_target.py X Y SECONDS: shows a 300 x 200 window at (X, Y), prints "READY <window id>",
then "RECEIVED <target> <repr of the data>" for each drop, and quits a moment after the first
drop or after SECONDS.
"""
import sys

import gi

gi.require_version('Gtk', '3.0')
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    x, y, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    window = Gtk.Window(title='rdx-drop-target')
    window.set_default_size(300, 200)
    window.move(x, y)
    targets = [Gtk.TargetEntry.new('text/uri-list', 0, 0), Gtk.TargetEntry.new('text/plain;charset=utf-8', 0, 1)]
    window.drag_dest_set(Gtk.DestDefaults.ALL, targets, Gdk.DragAction.COPY)

    def received(widget, context, px, py, data, info, time):
        print('RECEIVED', data.get_target().name(), repr(data.get_data().decode('utf-8', 'replace')), flush=True)
        GLib.timeout_add(300, Gtk.main_quit)

    window.connect('drag-data-received', received)
    window.connect('destroy', Gtk.main_quit)
    window.show_all()
    print('READY', window.get_window().get_xid(), flush=True)
    GLib.timeout_add(int(seconds * 1000), Gtk.main_quit)
    Gtk.main()


if __name__ == '__main__':
    main()
