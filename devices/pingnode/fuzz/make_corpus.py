#!/usr/bin/env python3
"""Writes the seed inputs of the pingnode_rx fuzz target into corpus/pingnode_rx.

Each seed is a configuration byte and records of (operation, 16-bit length,
bytes), in the format rx_datagrams_fuzz.cpp reads."""
import os
import struct

DATAGRAM, SEALED, ACTION, REQUEST = 0, 1, 2, 3
# The first settings number the harness's fixed random source gives the device.
FIRST_SEQUENCE = 17
CONNECT, SEARCH, CHANGE, IDENTITY, CALIBRATION = 0, 1, 2, 3, 4  # reply type choices


def record(op, payload):
    return struct.pack('<BH', op, len(payload)) + bytes(payload)


def echo_frame(lf, hf, sequence, status=0, depth=0, temperature=0, thermistor=0, transducer=0):
    words = []
    for i in range(max(len(lf), len(hf))):
        if i < len(lf):
            words.append(lf[i] & 0x3FF)
        if i < len(hf):
            words.append(0x8000 | (hf[i] & 0x3FF))
    samples = b''.join(struct.pack('<H', w) for w in words)
    trailer = struct.pack('<BBhhHHB3x', 0x1B, sequence, depth, temperature, status, thermistor, transducer)
    trailer += b'\xfc\xfd'
    length = len(samples) + 16
    return b'\xff\xff' + struct.pack('<I', length) + b'\xfe\xfe' + samples + trailer


def body(*fields):
    out = bytearray(56)
    for at, value in fields:
        out[at:at + len(value)] = value
    return bytes(out)


def start_pinging():
    return record(ACTION, [3, 0, 1]) + record(ACTION, [3, 1, 1]) + record(ACTION, [0])


def connect_reply(serial=4711, type_code=196, trawl=0):
    fields = body((0, struct.pack('<I', serial)), (4, bytes([type_code])), (6, b'\x03\x02'), (18, struct.pack('<H', trawl)))
    return record(SEALED, bytes([CONNECT, 0x3C]) + fields)


SEEDS = {
    # The device connects and pings; the tuner changes an address in two exchanges.
    'connect_ping_change_ip': bytes([0x00])
    + record(ACTION, [6]) + connect_reply() + start_pinging()
    + record(DATAGRAM, echo_frame([300] * 40, [600] * 40, FIRST_SEQUENCE))
    + record(REQUEST, [2, 127, 0, 0, 9]) + connect_reply()
    + record(SEALED, bytes([CHANGE, 0x11]) + body((0, bytes([127, 0, 0, 9])), (16, struct.pack('<II', 50000, 200000))))
    + record(SEALED, bytes([SEARCH, 0x22]) + body((0, struct.pack('<I', 1001)), (4, bytes([196])))),
    # A trawl configuration with its own thermistor and sensor faults coming and going.
    'trawl_sensors': bytes([0x01 | (2 << 1)])
    + start_pinging()
    + b''.join(record(DATAGRAM, echo_frame([100 + i] * 30, [], FIRST_SEQUENCE, status=s, depth=123, temperature=45,
                                           thermistor=10000 + i, transducer=i % 3))
               for i, s in enumerate([0, 0x1, 0x16, 0x8, 0x40, 0x80, 0x100, 0]))
    + record(REQUEST, [1] + [0] * 12) + connect_reply(trawl=3),
    # A long two-channel frame split over datagrams, then silence and a restart's own numbers.
    'split_frames_silence_and_strangers': bytes([0x00])
    + start_pinging()
    + b''.join(record(DATAGRAM, part) for part in (lambda f: [f[i:i + 700] for i in range(0, len(f), 700)])(
        echo_frame(list(range(1000)), list(range(1000)), FIRST_SEQUENCE)))
    + record(ACTION, [5, 40]) + record(ACTION, [2, 1, 33])
    + b''.join(record(DATAGRAM, echo_frame([1], [2], FIRST_SEQUENCE + 128)) for _ in range(4))
    + record(DATAGRAM, echo_frame([1], [2], FIRST_SEQUENCE + 1)),
    # The tuner's identity, calibration and frequency requests with their replies.
    'tuner_service': bytes([0x00])
    + record(REQUEST, [8, 1, 2, 3, 4]) + record(SEALED, bytes([IDENTITY, 0x05]) + body((0, struct.pack('<I', 99))))
    + record(REQUEST, [5, 0x34, 0x12] + [0] * 11 + [1, 0, 0]) + connect_reply()
    + record(SEALED, bytes([CALIBRATION, 0x07]) + body((4, b'\x01')))
    + record(REQUEST, [4, 0x10, 0x27, 0, 0] + [0] * 9 + [1, 0, 0]) + connect_reply(),
}

if __name__ == '__main__':
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'pingnode_rx')
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(data)
