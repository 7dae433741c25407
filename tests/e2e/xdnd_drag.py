#!/usr/bin/python3
"""Drags files onto whatever X window lies at a point of the screen, as a file manager does:
the XDND protocol with a text/uri-list of file:// URIs.

Usage: xdnd_drag.py [--timeout S] [--report FILE] X Y PATH...
  X Y       the drop point in root-window (screen) coordinates
  PATH...   absolute Linux paths, dropped in this order
  --report  also write the outcome to FILE (one line: "ok" or the reason it failed), for a
            caller that cannot wait for this process's exit code

Exit code: 0 the target took the drop and said it finished; 1 bad use; 2 no XDND-aware window
at the point; 3 the target refused the drop; 4 timeout; 5 any other error.
"""
import argparse
import os
import select
import sys
import time
from urllib.parse import quote

XLIB_MISSING = None
try:
    from Xlib import X, Xatom, display, error
    from Xlib.protocol import event
except ImportError as missing:  # told in the report, so the caller sees why
    XLIB_MISSING = missing

XDND_VERSION = 5


class DragFailed(Exception):
    def __init__(self, code, reason):
        super().__init__(reason)
        self.code = code


class Drag:
    def __init__(self, paths, timeout):
        self.d = display.Display()
        self.root = self.d.screen().root
        self.atom = lambda name: self.d.intern_atom(name)
        self.uri_list = self.atom("text/uri-list")
        # One URI a line, each line ended by CRLF, as the format asks.
        self.data = "".join("file://" + quote(p, safe="/") + "\r\n" for p in paths).encode()
        self.deadline = time.monotonic() + timeout
        self.source = self.root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent, X.InputOutput,
                                              X.CopyFromParent, event_mask=X.PropertyChangeMask)
        self.time = self.server_time()

    def server_time(self):
        # A real timestamp for the selection: the one of a change of our own window.
        self.source.change_property(self.atom("_TAMRIK_TIME"), Xatom.STRING, 8, b"")
        while True:
            e = self.next_event()
            if e.type == X.PropertyNotify and e.window == self.source:
                return e.time

    def next_event(self):
        while not self.d.pending_events():
            left = self.deadline - time.monotonic()
            if left <= 0:
                raise DragFailed(4, "timeout")
            select.select([self.d.fileno()], [], [], min(left, 0.1))
        return self.d.next_event()

    def aware_version(self, window):
        try:
            prop = window.get_full_property(self.atom("XdndAware"), Xatom.ATOM)
        except error.BadWindow:
            return None
        return prop.value[0] if prop is not None and len(prop.value) else None

    def target_at(self, x, y):
        # Down the window tree from the root to the first window under the point that speaks XDND.
        window = self.root
        while True:
            child = window.translate_coords(self.root, x, y).child
            if not child:
                return None, None
            version = self.aware_version(child)
            if version is not None:
                return child, version
            window = child

    def send(self, target, name, data):
        message = event.ClientMessage(window=target, client_type=self.atom(name),
                                      data=(32, [self.source.id] + list(data)))
        target.send_event(message, event_mask=X.NoEventMask)
        self.d.flush()

    def answer(self, request):
        # The target asks for the dragged data (Wine reads it as soon as the drag enters).
        prop = request.property or request.target
        if request.selection == self.atom("XdndSelection") and request.target == self.uri_list:
            request.requestor.change_property(prop, self.uri_list, 8, self.data)
        elif request.selection == self.atom("XdndSelection") and request.target == self.atom("TARGETS"):
            request.requestor.change_property(prop, Xatom.ATOM, 32, [self.uri_list])
        else:
            prop = X.NONE
        notify = event.SelectionNotify(time=request.time, requestor=request.requestor,
                                       selection=request.selection, target=request.target,
                                       property=prop)
        request.requestor.send_event(notify, event_mask=X.NoEventMask)
        self.d.flush()

    def run(self, x, y):
        self.source.set_selection_owner(self.atom("XdndSelection"), self.time)
        target, version = self.target_at(x, y)
        if target is None:
            raise DragFailed(2, "no XDND-aware window at %d,%d" % (x, y))
        version = min(version, XDND_VERSION)
        self.send(target, "XdndEnter", [version << 24, self.uri_list, 0, 0])
        self.send(target, "XdndPosition", [0, (x << 16) | y, self.time, self.atom("XdndActionCopy")])
        dropped = False
        while True:
            e = self.next_event()
            if e.type == X.SelectionRequest:
                self.answer(e)
            elif e.type == X.ClientMessage and e.data[1][0] == target.id:
                kind = e.client_type
                if kind == self.atom("XdndStatus") and not dropped:
                    if not e.data[1][1] & 1:
                        self.send(target, "XdndLeave", [0, 0, 0, 0])
                        raise DragFailed(3, "the target refused the drop")
                    self.send(target, "XdndDrop", [0, self.time, 0, 0])
                    dropped = True
                elif kind == self.atom("XdndFinished") and dropped:
                    return


def main():
    parser = argparse.ArgumentParser(description="Drag files onto an X window with XDND.")
    parser.add_argument("--timeout", type=float, default=20)
    parser.add_argument("--report")
    parser.add_argument("x", type=int)
    parser.add_argument("y", type=int)
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    code, outcome = 0, "ok"
    try:
        if XLIB_MISSING is not None:
            raise XLIB_MISSING
        Drag(args.paths, args.timeout).run(args.x, args.y)
    except DragFailed as failure:
        code, outcome = failure.code, str(failure)
    except Exception as failure:  # no display, an X error: still a report for the caller
        code, outcome = 5, "%s: %s" % (type(failure).__name__, failure)
    if args.report:
        with open(args.report + ".part", "w") as out:
            out.write(outcome + "\n")
        os.replace(args.report + ".part", args.report)  # whole or not at all for a reader polling
    else:
        print(outcome, file=sys.stderr if code else sys.stdout)
    return code


if __name__ == "__main__":
    sys.exit(main())
