#!/usr/bin/python3
"""Looks at and closes an X11 window the way a desktop does.

    x11_window.py icons <window-id>   prints the sizes of the window's icons
    x11_window.py close <window-id>   asks the window to close
    x11_window.py above <window-id>   turns "always on top" over, as a window
                                      manager's menu does
    x11_window.py column <window-id> <x>
                                      prints the runs of one colour down the
                                      window's pixel column x, top first, one
                                      "#RRGGBB length" a line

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


def toggle_above(screen, window):
    """Asks the window manager to turn _NET_WM_STATE_ABOVE over (EWMH), as its own
    menu would, from outside the program."""
    message = event.ClientMessage(
        window=window, client_type=screen.intern_atom("_NET_WM_STATE"),
        data=(32, [2, screen.intern_atom("_NET_WM_STATE_ABOVE"), 0, 2, 0]))
    mask = X.SubstructureRedirectMask | X.SubstructureNotifyMask
    screen.screen().root.send_event(message, event_mask=mask)
    screen.sync()
    return 0


def column_runs(window, x):
    """Runs of one colour down pixel column x, as (#RRGGBB, length), top first."""
    height = window.get_geometry().height
    image = window.get_image(x, 0, 1, height, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    step = len(data) // height  # 4 bytes a pixel, blue first, at depth 24 and 32
    runs = []
    for y in range(height):
        blue, green, red = data[y * step], data[y * step + 1], data[y * step + 2]
        colour = f"#{red:02X}{green:02X}{blue:02X}"
        if runs and runs[-1][0] == colour:
            runs[-1][1] += 1
        else:
            runs.append([colour, 1])
    return runs


def main():
    commands = {"icons": 3, "close": 3, "above": 3, "column": 4}
    if len(sys.argv) < 2 or commands.get(sys.argv[1]) != len(sys.argv):
        print(__doc__, file=sys.stderr)
        return 2
    screen = display.Display()
    window = screen.create_resource_object("window", int(sys.argv[2], 0))
    if sys.argv[1] == "icons":
        print(" ".join(icon_sizes(screen, window)))
        return 0
    if sys.argv[1] == "column":
        for colour, length in column_runs(window, int(sys.argv[3])):
            print(colour, length)
        return 0
    if sys.argv[1] == "above":
        return toggle_above(screen, window)
    return close(screen, window)


if __name__ == "__main__":
    sys.exit(main())
