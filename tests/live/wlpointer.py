#!/usr/bin/env python3
"""A pointer of our own on a wlroots compositor (phoc), through its
virtual-pointer protocol, spoken directly on the Wayland socket: one device
for a whole run, so a press, the moves and the release belong together."""

import os
import socket
import struct
import time

WL_DISPLAY = 1
BTN_LEFT = 0x110


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def _fixed(value):
    return struct.pack("<i", int(round(value * 256)))


class VirtualPointer:
    def __init__(self, env, width, height):
        """env: where XDG_RUNTIME_DIR and WAYLAND_DISPLAY name the compositor;
        width, height: the output's extent in logical pixels."""
        self.width, self.height = width, height
        path = os.path.join(env["XDG_RUNTIME_DIR"], env.get("WAYLAND_DISPLAY", "wayland-0"))
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2
        registry = self._new_id()
        self._send(WL_DISPLAY, 1, struct.pack("<I", registry))  # get_registry
        globals_ = self._roundtrip(registry)
        found = [(name, version) for name, iface, version in globals_
                 if iface == "zwlr_virtual_pointer_manager_v1"]
        if not found:
            raise RuntimeError("the compositor offers no virtual pointer")
        name, version = found[0]
        manager = self._new_id()
        self._send(registry, 0, struct.pack("<I", name) + _string("zwlr_virtual_pointer_manager_v1") +
                   struct.pack("<II", min(version, 1), manager))
        self.pointer = self._new_id()
        self._send(manager, 0, struct.pack("<II", 0, self.pointer))  # create_virtual_pointer(no seat)
        self._roundtrip(registry)

    def _new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def _send(self, obj, opcode, args=b""):
        self.sock.sendall(struct.pack("<II", obj, ((8 + len(args)) << 16) | opcode) + args)

    def _roundtrip(self, registry):
        callback = self._new_id()
        self._send(WL_DISPLAY, 0, struct.pack("<I", callback))  # sync
        buffer, globals_ = b"", []
        while True:
            while len(buffer) < 8:
                chunk = self.sock.recv(65536)
                if not chunk:
                    raise RuntimeError("the compositor closed the connection")
                buffer += chunk
            obj, word = struct.unpack_from("<II", buffer)
            size, opcode = word >> 16, word & 0xFFFF
            while len(buffer) < size:
                buffer += self.sock.recv(65536)
            body, buffer = buffer[8:size], buffer[size:]
            if obj == WL_DISPLAY and opcode == 0:  # error
                raise RuntimeError("protocol error: %r" % body)
            if obj == registry and opcode == 0:  # global
                name, length = struct.unpack_from("<II", body)
                iface = body[8:8 + length - 1].decode()
                version = struct.unpack_from("<I", body, 8 + length + (-length % 4))[0]
                globals_.append((name, iface, version))
            if obj == callback:
                return globals_

    def _stamp(self):
        return struct.pack("<I", int(time.monotonic() * 1000) & 0xFFFFFFFF)

    def _frame(self):
        self._send(self.pointer, 4)

    def move(self, x, y):
        self._send(self.pointer, 1, self._stamp() + struct.pack(
            "<IIII", int(x), int(y), self.width, self.height))
        self._frame()

    def button(self, pressed, button=BTN_LEFT):
        self._send(self.pointer, 2, self._stamp() + struct.pack("<II", button, 1 if pressed else 0))
        self._frame()

    def wheel(self, notches):
        # Vertical axis; positive values scroll down, toward the user.
        self._send(self.pointer, 3, self._stamp() + struct.pack("<I", 0) + _fixed(-15.0 * notches))
        self._frame()

    def click(self, x, y, repeat=1):
        self.move(x, y)
        for i in range(repeat):
            self.button(True)
            time.sleep(0.03)
            self.button(False)
            time.sleep(0.08)

    def drag(self, x1, y1, x2, y2, steps=6):
        self.move(x1, y1)
        self.button(True)
        for i in range(1, steps + 1):
            time.sleep(0.02)
            self.move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps)
        self.button(False)

    def close(self):
        self._send(self.pointer, 8)  # destroy
        self.sock.close()


if __name__ == "__main__":
    # wlpointer.py X Y WIDTH HEIGHT: one click at a point of an output of that
    # extent, on the compositor the environment names.
    import sys

    x, y, width, height = (int(a) for a in sys.argv[1:5])
    pointer = VirtualPointer(os.environ, width, height)
    # The seat shows the new pointer to its clients first.
    time.sleep(1)
    pointer.move(x, y)
    time.sleep(0.2)
    pointer.click(x, y)
    pointer.close()
