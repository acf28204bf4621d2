#!/usr/bin/env python3
"""A click of the left button at a point of the output, through the
compositor's virtual pointer (zwlr_virtual_pointer_v1), spoken on the Wayland
socket directly. Usage: click.py X Y WIDTH HEIGHT (output pixels)."""
import os
import socket
import struct
import sys
import time

BTN_LEFT = 0x110


class Connection:
    def __init__(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ.get("WAYLAND_DISPLAY", "wayland-0"))
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2
        self.buffer = b""

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, payload=b""):
        self.sock.sendall(struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload)

    def events(self):
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack("<II", self.buffer[:8])
                size = word >> 16
                if len(self.buffer) < size:
                    break
                body, self.buffer = self.buffer[8:size], self.buffer[size:]
                yield obj, word & 0xFFFF, body
            chunk = self.sock.recv(4096)
            if not chunk:
                sys.exit("click: the compositor closed the connection")
            self.buffer += chunk

    def roundtrip(self, on_event=lambda obj, opcode, body: None):
        done = self.new_id()
        self.send(1, 0, struct.pack("<I", done))  # wl_display.sync
        for obj, opcode, body in self.events():
            if obj == 1 and opcode == 0:  # wl_display.error
                _, code = struct.unpack("<II", body[:8])
                sys.exit(f"click: protocol error {code}: {string(body[8:])[0]}")
            if obj == done:
                return
            on_event(obj, opcode, body)


def string(body):
    (length,) = struct.unpack("<I", body[:4])
    text = body[4:4 + length - 1].decode()
    return text, body[4 + (length + 3) // 4 * 4:]


def pack_string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def main():
    x, y, width, height = (int(float(a)) for a in sys.argv[1:5])
    wl = Connection()
    registry = wl.new_id()
    wl.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
    globals_ = {}

    def on_global(obj, opcode, body):
        if obj == registry and opcode == 0:
            (name,) = struct.unpack("<I", body[:4])
            interface, rest = string(body[4:])
            (version,) = struct.unpack("<I", rest[:4])
            globals_.setdefault(interface, (name, version))

    wl.roundtrip(on_global)
    if "zwlr_virtual_pointer_manager_v1" not in globals_:
        sys.exit("click: the compositor offers no virtual pointer")

    def bind(interface, version):
        name, _ = globals_[interface]
        obj = wl.new_id()
        wl.send(registry, 0, struct.pack("<I", name) + pack_string(interface) + struct.pack("<II", version, obj))
        return obj

    manager = bind("zwlr_virtual_pointer_manager_v1", 1)
    seat = bind("wl_seat", 1) if "wl_seat" in globals_ else 0
    pointer = wl.new_id()
    wl.send(manager, 0, struct.pack("<II", seat, pointer))  # create_virtual_pointer
    # A new pointer changes the seat: clients take their wl_pointer in their
    # own time, and until then its events reach nobody.
    wl.roundtrip()
    time.sleep(1)
    wl.send(pointer, 1, struct.pack("<IIIII", 0, x, y, width, height))  # motion_absolute
    wl.send(pointer, 4)  # frame
    wl.roundtrip()
    time.sleep(0.2)
    for state in (1, 0):
        wl.send(pointer, 2, struct.pack("<III", 0, BTN_LEFT, state))  # button
        wl.send(pointer, 4)
        wl.roundtrip()
    wl.send(pointer, 8)  # destroy
    wl.roundtrip()


main()
