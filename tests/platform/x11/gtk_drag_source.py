#!/usr/bin/python3
"""A GTK 3 window to drag from, for the X11 drop tests: an XDND source that is not ours.

gtk_drag_source.py X Y SECONDS KIND ARG...: shows a 200 x 150 window at (X, Y) and prints
"READY <window id>"; a drag started in it offers, by KIND:
  files PATH...  text/uri-list of the paths' file:// URIs
  text STRING    UTF8_STRING and text/plain;charset=utf-8
  raw LIST       text/uri-list holding LIST as given ("\\n" in it stands for CR LF)
It prints "ENDED" when the drag ends and quits a moment later, or after SECONDS.
"""
import sys
import urllib.parse

import gi

gi.require_version('Gtk', '3.0')
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    x, y, seconds, kind, args = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), sys.argv[4], sys.argv[5:]
    if kind == 'files':
        names = ['text/uri-list']
        payload = ''.join('file://' + urllib.parse.quote(p) + '\r\n' for p in args).encode()
    elif kind == 'text':
        names = ['UTF8_STRING', 'text/plain;charset=utf-8']
        payload = args[0].encode()
    else:
        names = ['text/uri-list']
        payload = args[0].replace('\\n', '\r\n').encode()
    window = Gtk.Window(title='rdx-drag-source')
    window.set_default_size(200, 150)
    window.move(x, y)
    targets = [Gtk.TargetEntry.new(name, 0, i) for i, name in enumerate(names)]
    window.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, targets, Gdk.DragAction.COPY)

    def data_get(widget, context, data, info, time):
        data.set(data.get_target(), 8, payload)

    def ended(widget, context):
        print('ENDED', flush=True)
        GLib.timeout_add(300, Gtk.main_quit)

    window.connect('drag-data-get', data_get)
    window.connect('drag-end', ended)
    window.connect('destroy', Gtk.main_quit)
    window.show_all()
    print('READY', window.get_window().get_xid(), flush=True)
    GLib.timeout_add(int(seconds * 1000), Gtk.main_quit)
    Gtk.main()


if __name__ == '__main__':
    main()
