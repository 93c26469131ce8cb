#!/usr/bin/env python3
"""Writes profile_defaults.bin: the profile blob of a fresh installation,
field by field from the format's tables, without the program's code.

    python3 make_profile_defaults.py [output]
"""
import struct
import sys
from pathlib import Path

i32 = lambda v: struct.pack("<i", v)
i16 = lambda v: struct.pack("<h", v)
u16 = lambda v: struct.pack("<H", v)
u8 = lambda v: struct.pack("<B", v & 0xFF)


def wide(text):
    units = text.encode("utf-16-le")
    return struct.pack("<I", len(units)) + units + b"\0\0"


def narrow(text):
    chars = text.encode("ascii")
    return struct.pack("<I", len(chars)) + chars + b"\0"


def channel_record():
    return b"".join([
        i32(0), i32(0), i32(0), i32(0),  # main view mode, extended view mode, extended view, ping filter
        i32(0), i32(0), i32(0), i32(0),  # FM, power, TVG, +12 dB
        i32(10), i32(10),                # depth alarm, danger depth alarm
        i16(0), i16(0),                  # filter level, extended-view filter level
        u8(1), u8(0),                    # scale step, palette shift
        u8(0), u8(0), u8(0),             # shift byte, extended-view shift byte, its palette shift
        u16(0), u16(0), u16(0),          # shift, extended-view shift, reserved
        u8(6), u8(0), u8(0),             # gain, reserved, gain auto
        i32(0),                          # bottom search type
        u8(-12), u8(1), u8(0),           # bottom search level, on, depth output channel
        wide("alarm1.wav"), wide("alarm2.wav"), wide("danger.wav"),
    ])


def trawl_record():
    return b"".join([
        i32(0), i32(0), i32(0), i32(0), i32(0),  # main view mode, its copy, extended view mode, extended view, ping filter
        i32(0), i32(0), i32(0), i32(0), i32(0),  # TVG up, TVG down, gain up, gain down, +12 dB
        i32(10), i32(20), i32(1), i32(1),        # depth alarm up, down, reserved, trawl mode
        i16(0), i16(0),                          # filter levels
        u8(1), u8(0),                            # scale step, palette shift
        u8(0), u8(0), u8(0), u8(0),              # shift bytes up, down, extended view, its palette shift
        u16(0), u16(0), u16(0), u16(0),          # shift up, down, extended view, reserved
        u8(6), u8(0), u8(0),                     # gain, reserved, gain auto
        i32(0),                                  # bottom search type
        u8(-12), u8(1), u8(0), u8(0),            # search level, search on, depth output channel, reserved
        bytes(4),                                # catch sensors 1-4
        wide("alarm1.wav"), wide("alarm2.wav"), wide("catch1.wav"), wide("catch2.wav"), wide("cable.wav"),
    ])


def view_record():
    return b"".join([
        bytes([1, 1, 1, 1]),          # navigation blocks
        bytes(1), bytes(3), bytes(6),  # sounder, trawl and transceiver blocks
        i32(0) * 4,                    # window rectangle
        u8(1), u8(0), u8(0), u8(0),    # control-strip side, active tab, theme variant, reserved
        u8(1), u8(5), u8(1), u8(1), u8(0),  # scroll speed, grid lines, extension panel, A-scope, sound alarms
        narrow("white_theme"),
    ])


def blob():
    out = bytes([4]) + b"SDP"
    for _ in range(4):
        out += channel_record() + channel_record() + trawl_record()
    out += i32(500) + i32(100) + i16(1500) + u8(0)
    out += view_record()
    out += i32(50) + i32(5) + u8(0) + u8(0)  # player speed, file size, record type, navigation recording
    return out


if __name__ == "__main__":
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("profile_defaults.bin")
    data = blob()
    assert len(data) == 2092, len(data)
    target.write_bytes(data)
