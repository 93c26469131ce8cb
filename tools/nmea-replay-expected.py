#!/usr/bin/python3
"""Works out, with Debian's python3-nmea2 (not our parser; so Debian's own
python3 runs it), which positions, times and dates an NMEA input device must
publish when a capture is replayed into it, for the sensor set-ups of the
replay test. Writes the table the test compares against:

  tools/nmea-replay-expected.py devices/nmea/tests/data/go-nmea-sentences.nmea \
      > devices/nmea/tests/data/go-nmea-replay.expected

One block per set-up ("run <formatter> <sensor ids>": every listed sensor
listens to that formatter alone), then one line per packet:
  POS1 <talker> <formatter> <latitude> <longitude> <lat digits before> <after> <lon before> <after>
  TME1 <talker> <formatter> <hour> <minute> <second>
  DAT1 <talker> <formatter> <day> <month> <two-digit year>
Positions with a coordinate of exactly zero, and dates with a zero part, are
not published; a value the library cannot read counts as zero.
"""
import sys

import pynmea2

# Set-ups: the formatter every sensor of the run listens to, and which
# sensors listen.
RUNS = [
    ("RMC", ("Coordinates", "Time", "Date")),
    ("GGA", ("Coordinates", "Time")),
    ("GLL", ("Coordinates", "Time")),
    ("GNS", ("Coordinates", "Time")),
    ("ZDA", ("Time", "Date")),
]


def digits(text):
    before, _, after = text.partition(".")
    return len(before), len(after)


def position(msg):
    try:
        lat, lon = msg.latitude, msg.longitude
    except (ValueError, TypeError, AttributeError):
        return None
    if msg.lat_dir not in ("N", "S") or msg.lon_dir not in ("E", "W"):
        sys.exit("hemisphere outside N/S/E/W: %s" % msg)
    if lat == 0 or lon == 0:
        return None
    return "%.9f %.9f %d %d %d %d" % ((lat, lon) + digits(msg.lat) + digits(msg.lon))


def time_of(msg):
    t = msg.timestamp
    return "%d %d %d" % (t.hour, t.minute, t.second)


def date_of(msg):
    try:
        if msg.sentence_type == "RMC":
            d = msg.datestamp
            day, month, year = d.day, d.month, d.year
        else:
            day, month, year = int(msg.day), int(msg.month), int(msg.year)
    except (ValueError, TypeError, AttributeError):
        return None
    year %= 100
    if not (day and month and year):
        return None
    return "%d %d %d" % (day, month, year)


def main(path):
    with open(path, newline="") as f:
        lines = [line.rstrip("\r\n") for line in f if line.startswith("$")]
    out = []
    for formatter, sensors in RUNS:
        out.append("run %s %s" % (formatter, " ".join(sensors)))
        for line in lines:
            if line[3:6] != formatter:
                continue
            msg = pynmea2.parse(line, check=True)
            head = "%s %s" % (msg.talker, formatter)
            if "Coordinates" in sensors:
                p = position(msg)
                if p:
                    out.append("POS1 %s %s" % (head, p))
            if "Time" in sensors:
                out.append("TME1 %s %s" % (head, time_of(msg)))
            if "Date" in sensors:
                d = date_of(msg)
                if d:
                    out.append("DAT1 %s %s" % (head, d))
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
