#!/usr/bin/python3
"""Looks at and closes an X11 window the way a desktop does.

    x11_window.py icons <window-id>   prints the sizes of the window's icons
    x11_window.py close <window-id>   asks the window to close

Closing sends the WM_DELETE_WINDOW message a window manager sends when the
user clicks a window's close button; under a bare X server there is no
window manager to do it.
"""
import sys

from Xlib import X, display
from Xlib.protocol import event


def icon_sizes(screen, window):
    """The sizes in _NET_WM_ICON: width, height, then that many pixels, repeated."""
    prop = window.get_full_property(screen.intern_atom("_NET_WM_ICON"), X.AnyPropertyType,
                                    sizehint=1 << 24)
    values = prop.value if prop else []
    sizes, i = [], 0
    while i + 1 < len(values):
        width, height = values[i], values[i + 1]
        sizes.append(f"{width}x{height}")
        i += 2 + width * height
    return sizes


def close(screen, window):
    wm_protocols = screen.intern_atom("WM_PROTOCOLS")
    wm_delete_window = screen.intern_atom("WM_DELETE_WINDOW")
    if wm_delete_window not in (window.get_wm_protocols() or []):
        print("the window does not take WM_DELETE_WINDOW", file=sys.stderr)
        return 1
    message = event.ClientMessage(window=window, client_type=wm_protocols,
                                  data=(32, [wm_delete_window, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    screen.sync()
    return 0


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("icons", "close"):
        print(__doc__, file=sys.stderr)
        return 2
    screen = display.Display()
    window = screen.create_resource_object("window", int(sys.argv[2], 0))
    if sys.argv[1] == "icons":
        print(" ".join(icon_sizes(screen, window)))
        return 0
    return close(screen, window)


if __name__ == "__main__":
    sys.exit(main())
