#!/usr/bin/python3
"""A small reparenting window manager, for the window checks that need a
manager behaving as some do and openbox does not.

    x11_stand_in_wm.py --log FILE [--delay SECONDS] [--no-extents]

Each window that asks to be shown is shown at once where it asked, and
framed --delay seconds later (a title bar 30 pixels tall, borders of 2 and
4) where it is: the frame grows around the window, as a manager does with
a window placed by the program. The frame's borders are published as
_NET_FRAME_EXTENTS, or with --no-extents not at all. Each change of size or
place a window asks for is done and logged, one line to FILE, so that a
check can see a window that keeps asking.
"""
import argparse
import select
import signal
import sys
import time

from Xlib import X, Xatom, display
from Xlib.protocol import event

LEFT, RIGHT, TOP, BOTTOM = 2, 2, 30, 4


class StandInWm:
    def __init__(self, args):
        self.args = args
        self.display = display.Display()
        self.root = self.display.screen().root
        self.log = open(args.log, "a", buffering=1)
        self.frames = {}  # client window id -> frame window
        self.pending = []  # (when, client window) still to be framed
        self.extents = self.display.intern_atom("_NET_FRAME_EXTENTS")
        self.root.change_attributes(
            event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.display.sync()
        self.announce()

    def announce(self):
        """_NET_SUPPORTING_WM_CHECK, so that programs and checks see a manager."""
        check = self.root.create_window(-1, -1, 1, 1, 0, X.CopyFromParent)
        check_atom = self.display.intern_atom("_NET_SUPPORTING_WM_CHECK")
        check.change_property(check_atom, Xatom.WINDOW, 32, [check.id])
        check.change_property(self.display.intern_atom("_NET_WM_NAME"),
                              self.display.intern_atom("UTF8_STRING"), 8, b"stand-in")
        self.root.change_property(check_atom, Xatom.WINDOW, 32, [check.id])
        names = ["_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME"]
        if not self.args.no_extents:
            names.append("_NET_FRAME_EXTENTS")
        self.root.change_property(self.display.intern_atom("_NET_SUPPORTED"), Xatom.ATOM, 32,
                                  [self.display.intern_atom(name) for name in names])
        self.display.sync()

    def frame(self, client):
        try:
            geometry = client.get_geometry()
        except Exception:  # gone meanwhile
            return
        frame = self.root.create_window(
            geometry.x - LEFT, geometry.y - TOP, geometry.width + LEFT + RIGHT,
            geometry.height + TOP + BOTTOM, 0, X.CopyFromParent,
            background_pixel=self.display.screen().white_pixel,
            event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        client.change_save_set(X.SetModeInsert)
        client.reparent(frame, LEFT, TOP)
        frame.map()
        if not self.args.no_extents:
            client.change_property(self.extents, Xatom.CARDINAL, 32, [LEFT, RIGHT, TOP, BOTTOM])
        self.frames[client.id] = frame
        self.display.sync()

    def configure(self, request):
        client = request.window
        self.log.write(f"{request.x} {request.y} {request.width} {request.height}\n")
        frame = self.frames.get(client.id)
        if frame is None:
            client.configure(x=request.x, y=request.y, width=request.width,
                             height=request.height)
            return
        # Where a window asks for a place of its own (static gravity), the
        # frame goes around it; otherwise the place is the frame's.
        hints = client.get_wm_normal_hints()
        static = hints is not None and hints.win_gravity == X.StaticGravity
        x, y = (request.x - LEFT, request.y - TOP) if static else (request.x, request.y)
        frame.configure(x=x, y=y, width=request.width + LEFT + RIGHT,
                        height=request.height + TOP + BOTTOM)
        client.configure(x=LEFT, y=TOP, width=request.width, height=request.height)
        # What a framed window is told of its place on the screen.
        client.send_event(event.ConfigureNotify(
            event=client, window=client, above_sibling=X.NONE, x=x + LEFT, y=y + TOP,
            width=request.width, height=request.height, border_width=0,
            override=False), event_mask=X.StructureNotifyMask)

    def run(self):
        while True:
            while self.display.pending_events():
                self.handle(self.display.next_event())
            now = time.monotonic()
            for when, client in [p for p in self.pending if p[0] <= now]:
                self.pending.remove((when, client))
                self.frame(client)
            self.display.flush()
            timeout = min((when for when, _ in self.pending), default=now + 1) - now
            select.select([self.display.fileno()], [], [], max(timeout, 0.01))

    def handle(self, ev):
        if ev.type == X.MapRequest:
            ev.window.map()
            self.pending.append((time.monotonic() + self.args.delay, ev.window))
        elif ev.type == X.ConfigureRequest:
            self.configure(ev)
        elif ev.type == X.DestroyNotify:
            frame = self.frames.pop(ev.window.id, None)
            if frame is not None:
                frame.destroy()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--delay", type=float, default=0)
    parser.add_argument("--no-extents", action="store_true")
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    StandInWm(args).run()


if __name__ == "__main__":
    main()
