#!/usr/bin/env python3
"""Writes the expected bytes of a small scripted recording session.

The bytes are laid out here from the record file's tables alone (header,
record head, index block, end block, mark table, and the archive form of each
payload), without the recorder's code, so that the writer is checked against
an independent reading of the format. The session itself is described in
session_test.cpp, which drives the writer through the same events:

  group "ECHO_T", extension "kvr"
    sample 100 (index table, marks): SC packed, TC packed
    sample 10  (index table with times): POS
    sample 0:  TME
    sample -1 (initial packets): CFS, kept before the start and written as the
      first record, and behind the records as it is at the close
  clock: start 2026-03-04 05:06:07, stop 05:07:08

Writes session-open.kvr (the file while it is being written, just before the
close) and session.kvr (the finished file) beside this script. zlib's
default level is the one the writer uses; the same zlib gives the same bytes.

  python3 devices/recorder/tests/data/make_golden_session.py
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def fourcc(text):
    a, b, c, d = (ord(ch) for ch in text)
    return (a << 24) | (b << 16) | (c << 8) | d


def echo_type(family, channel):
    return fourcc(family + "1\0") | channel


# Archive form: little-endian, unaligned; texts are a u32 byte count, UTF-16LE
# and two zero bytes.
def text(s):
    data = s.encode("utf-16-le")
    return struct.pack("<I", len(data)) + data + b"\0\0"


def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


def u64(v):
    return struct.pack("<Q", v)


def f64(v):
    return struct.pack("<d", v)


def cfs1(hf):
    # 32-byte block: sha, shb, shc, sensor type, 4 reserved bytes.
    block = f64(1.25e-3) + f64(2.5e-4) + f64(1.5e-7) + u32(3) + bytes(4)
    return (block + text("KTRB1") + u32(0x01020304) + u32(38000) + u32(hf) + u8(0x42) + u32(0) +
            u32(1) + u32(2) + u16(0x0203) + u16(0xBEEF) + u32(0))


def sc1(channel, samples, rows, rng):
    body = text("KTRB1") + u32(2 * len(samples)) + b"".join(u16(s) for s in samples)
    body += u8(len(rows)) + b"".join(u32(a) + u32(b) + u16(c) + u16(0) for a, b, c in rows)
    # serial, reserved word, range, power, TVG, gain, 12 dB, channel
    return body + u32(0x01020304) + u16(0) + u16(rng) + u8(2) + u8(1) + u8(9) + u8(0) + u32(channel)


def tc1(samples):
    body = text("KTRB1") + u32(2 * len(samples)) + b"".join(u16(s) for s in samples)
    body += u8(0)  # no restore rows
    # serial, transducer, range, transducer gain, TVG, gain, 12 dB
    return body + u32(0x01020304) + u32(1) + u16(20) + u8(1) + u8(2) + u8(7) + u8(0)


def pos1(lat, lon):
    return text("GGA") + text("GP") + f64(lat) + f64(lon) + u8(2) + u8(4) + u8(3) + u8(4) + u8(0)


def tme1(h, m, s):
    return text("GP") + text("ZDA") + u8(h) + u8(m) + u8(s) + u8(0)


def rsp1(ping):
    # text, channel id, channel index, word, then the echo point: time and
    # date, latitude, longitude, bottom depth, reserved words, ping number.
    return (text("") + text("KTRB1") + u32(1) + u32(0) + u8(5) + u8(6) + u8(30) + u8(4) + u8(3) +
            u8(26) + f64(59.5) + f64(10.25) + f64(42.5) + u16(0) + u32(0) * 3 + u32(ping))


def smooth_samples(n, base):
    # An echo line's shape: a slow ramp with a bottom echo; compresses well.
    return [min(1023, base + (i // 4) + (600 if 30 <= i < 34 else 0)) for i in range(n)]


def rough_samples(n):
    # Noise from a fixed linear congruential sequence; does not compress.
    out, x = [], 12345
    for _ in range(n):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((x >> 8) & 0x3FF)
    return out


class RecordFile:
    def __init__(self, name):
        self.name = name
        self.data = bytearray()
        self.index = {}  # sample id -> (times flag, [(offset, timestamp)])

    def header(self, end_offset, stop, initial_count, initial_offset, index_offset):
        name = self.name[:6].encode("utf-16-le").ljust(12, b"\0")
        start = (5, 6, 7)
        return (name + u32(0) + u32(end_offset) + u16(2026) + u8(4) + u8(3) + u8(100) +
                bytes(start) + bytes(stop) + u8(initial_count) + u32(initial_offset) + u32(index_offset))

    def record(self, sample, packed, ptype, timestamp, payload):
        raw = len(payload)
        if packed:
            squeezed = zlib.compress(payload)
            # The compressed copy must fit a buffer the size of the raw
            # payload; otherwise the record is stored as it is.
            if len(squeezed) > raw:
                packed = 0
            else:
                payload = squeezed
        head = u8(1) + u8(0) + struct.pack("<b", sample) + u8(packed) + u32(ptype) + u32(raw)
        head += u32(len(payload) if packed else 0) + u64(timestamp)
        return head + payload


def main():
    f = RecordFile("ECHO_T")
    records = bytearray()
    offset = 40

    def add(sample, packed, ptype, ts, payload, index=None):
        nonlocal records, offset
        if index is not None:
            times, entries = f.index.setdefault(index[0], (index[1], []))
            entries.append((offset, ts))
        rec = f.record(sample, packed, ptype, ts, payload)
        records += rec
        offset += len(rec)

    sc11, sc12, tc11 = echo_type("SC", 1), echo_type("SC", 2), echo_type("TC", 1)
    pos, tme = fourcc("POS1"), fourcc("TME1")
    # The initial packet kept before the start is the first record, as it
    # was then: untracked, not packed.
    add(0, 0, fourcc("CFS1"), 500, cfs1(100000))
    # First entry of sample 100: SC11 opens it; SC12 and TC11 are new kinds.
    add(100, 1, sc11, 1000, sc1(0, smooth_samples(64, 10), [(0, 64, 1)], 50), index=(100, 0))
    add(10, 0, pos, 1001, pos1(59.5, 10.25), index=(10, 1))
    add(-100, 1, sc12, 1002, sc1(1, smooth_samples(64, 40), [(0, 32, 1), (3200, 32, 2)], 50))
    add(-100, 1, tc11, 1003, tc1(rough_samples(48)))
    add(0, 0, tme, 1004, tme1(5, 6, 8))
    # The marks between here are kept or dropped; they are never records.
    # The one kept is set on ping 7001, whose lines open the second entry.
    for n in range(2):
        base = 1005 + 4 * n
        add(100, 1, sc11, base, sc1(0, smooth_samples(64, 11 + n), [(0, 64, 1)], 50), index=(100, 0))
        add(-100, 1, sc12, base + 1, sc1(1, smooth_samples(64, 41 + n), [(0, 64, 1)], 50))
        add(10, 0, pos, base + 2, pos1(59.5 + n, 10.25), index=(10, 1))
        add(0, 0, tme, base + 3, tme1(5, 6, 9 + n))

    # The file as it stands before the close: header with zero offsets.
    opened = f.header(0, (0, 0, 0), 0, 0, 0) + records
    with open(os.path.join(HERE, "session-open.kvr"), "wb") as out:
        out.write(opened)

    tail = bytearray()
    # Initial packets: the one kept CFS1, updated by its second arrival.
    initial_offset = offset
    tail += f.record(0, 0, fourcc("CFS1"), 1013, cfs1(120000))
    # Index block: tables in ascending sample id, then six zero bytes.
    index_offset = initial_offset + len(tail)
    tables = bytearray()
    for sample in sorted(f.index):
        times, entries = f.index[sample]
        tables += u32(len(entries)) + u8(sample) + u8(times)
        for off, ts in entries:
            tables += u32(off) + (u64(ts) if times else b"")
    tables += bytes(6)
    squeezed = zlib.compress(bytes(tables))
    if len(squeezed) > len(tables):
        squeezed = b""
    tail += u32(len(squeezed)) + u32(len(tables)) + squeezed
    # End block, then the mark table right after it.
    end_offset = initial_offset + len(tail)
    mark_offset = end_offset + 29
    tail += u8(1) + u32(mark_offset) + bytes(24)
    mark = rsp1(1)  # filed under its entry's number
    tail += u32(1) + u32(fourcc("RSP1")) + u32(len(mark)) + u32(1) + mark

    finished = f.header(end_offset, (5, 7, 8), 1, initial_offset, index_offset) + records + tail
    with open(os.path.join(HERE, "session.kvr"), "wb") as out:
        out.write(finished)
    print("records end at", offset, "index raw", len(tables), "packed", len(squeezed),
          "file", len(finished))


if __name__ == "__main__":
    main()
