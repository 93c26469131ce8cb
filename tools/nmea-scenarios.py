#!/usr/bin/python3
"""Writes the NMEA scenario captures that the NMEA device's replay test plays
through a pseudo-terminal and the serial link, each beside the table of what
the device must publish from it:

  tools/nmea-scenarios.py devices/nmea/tests/data

For every scenario <name>, <name>.nmea holds the bytes as a receiver or a ship
bus puts them on the wire, and <name>.expected the set-up and the packets,
worked out here from the fixes the capture was made from (not by parsing it):

  sensor <id> <formatter> ...   a sensor of the device and its formatter list
  sentences <n>                 sentences published as "NMA1"
  pace <bytes> <sentences>      one second of the capture, where the device's
                                clock matters: the replay sends these bytes,
                                waits for their sentences, then lets a second
                                pass on the device's clock (one line a second)
  # ...                         a comment, such as the second the next lines belong to
  POS1 <talker> <formatter> <latitude> <longitude> <lat digits before> <after> <lon before> <after>
  TME1 <talker> <formatter> <hour> <minute> <second>
  DAT1 <talker> <formatter> <day> <month> <two-digit year>
  SPD1 <talker> <formatter> <knots> <digits before> <after>
  HDG1 <talker> <formatter> <degrees true> <digits before> <after>

Sentences a scenario spoils on purpose (cut off, noise, void fixes) are
marked as such here and are neither counted nor give values. The output is
deterministic; the noise comes from a seeded generator.
"""
import os
import random
import sys

# The configuration utility lists a sensor's formatters in its group's order.
ALL_SENSORS = [
    ("Coordinates", ["RMC", "GNS", "GGA", "GLL"]),
    ("Time", ["RMC", "GNS", "GGA", "GLL", "ZDA"]),
    ("Date", ["RMC", "ZDA"]),
]


def checksum(body):
    x = 0
    for c in body:
        x ^= c
    return b"%02X" % x


def digits(text):
    """The digit counts of a number as the device keeps them: before and after its point."""
    before, _, after = text.partition(".")
    return len(before), len(after)


class Fix:
    """One second of a receiver: UTC time, date and a position written in
    the NMEA form, with the degrees it stands for."""

    def __init__(self, second, lat_minutes, lon_minutes, day=15, month=3, year=2026, minute_decimals=4,
                 second_decimals=2):
        # Positions in units of the last decimal of a minute, so the text is exact.
        t = 8 * 3600 + 30 * 60 + second
        self.h, self.m, self.s = t // 3600, t // 60 % 60, t % 60
        self.second_decimals = second_decimals
        self.day, self.month, self.year = day, month, year
        self.lat_text, self.lat_hemi, self.lat = self.angle(lat_minutes, 2, "N", "S", minute_decimals)
        self.lon_text, self.lon_hemi, self.lon = self.angle(lon_minutes, 3, "E", "W", minute_decimals)

    @staticmethod
    def angle(minutes, degree_digits, positive, negative, decimals):
        hemi = positive if minutes >= 0 else negative
        unit = 10 ** decimals
        degrees, rest = divmod(abs(minutes), 60 * unit)
        text = "%0*d%02d.%0*d" % (degree_digits, degrees, rest // unit, decimals, rest % unit)
        value = degrees + rest / unit / 60
        return text, hemi, value if minutes >= 0 else -value

    def time(self):
        return "%02d%02d%02d.%s" % (self.h, self.m, self.s, "0" * self.second_decimals)

    def ddmmyy(self):
        return "%02d%02d%02d" % (self.day, self.month, self.year % 100)

    def position_fields(self):
        return "%s,%s,%s,%s" % (self.lat_text, self.lat_hemi, self.lon_text, self.lon_hemi)

    def digits(self):
        return digits(self.lat_text) + digits(self.lon_text)


class Scenario:
    def __init__(self, name, description, sensors=ALL_SENSORS):
        self.name = name
        self.description = description
        self.sensors = sensors
        self.data = bytearray()
        self.sentences = 0
        self.expected = []
        self.paces = []
        self.paced_from = None

    # What goes on the wire.
    def good(self, body, start=b"$", end=b"\r\n", with_checksum=True, summed=b""):
        """A well-formed sentence: published as "NMA1". `summed`: bytes of the
        start that the sender counts into its checksum."""
        body = body.encode()
        self.data += start + body + ((b"*" + checksum(summed + body)) if with_checksum else b"") + end
        self.sentences += 1

    def paced_second(self):
        """Ends the second begun since the last call (or the start): the
        replay lets a second pass on the device's clock after it."""
        start_bytes, start_sentences = self.paced_from or (0, 0)
        self.paces.append((len(self.data) - start_bytes, self.sentences - start_sentences))
        self.paced_from = (len(self.data), self.sentences)

    def spoilt(self, data):
        """Bytes that must yield nothing."""
        self.data += data if isinstance(data, bytes) else data.encode()

    # What the device must publish.
    def second(self, n):
        self.expected.append("# second %d" % n)

    def position(self, talker, formatter, fix):
        self.expected.append("POS1 %s %s %.9f %.9f %d %d %d %d" % ((talker, formatter, fix.lat, fix.lon) + fix.digits()))

    def time(self, talker, formatter, fix):
        self.expected.append("TME1 %s %s %d %d %d" % (talker, formatter, fix.h, fix.m, fix.s))

    def date(self, talker, formatter, fix):
        self.expected.append("DAT1 %s %s %d %d %d" % (talker, formatter, fix.day, fix.month, fix.year % 100))

    def speed(self, talker, formatter, text):
        self.expected.append("SPD1 %s %s %.3f %d %d" % ((talker, formatter, float(text)) + digits(text)))

    def course(self, talker, formatter, text):
        self.expected.append("HDG1 %s %s %.3f %d %d" % ((talker, formatter, float(text)) + digits(text)))

    def all_from(self, talker, formatter, fix, date=True):
        self.position(talker, formatter, fix)
        self.time(talker, formatter, fix)
        if date:
            self.date(talker, formatter, fix)

    def write(self, folder):
        with open(os.path.join(folder, self.name + ".nmea"), "wb") as f:
            f.write(self.data)
        lines = ["# " + line for line in self.description.strip().split("\n")]
        lines += ["sensor %s %s" % (id, " ".join(formatters)) for id, formatters in self.sensors]
        lines.append("sentences %d" % self.sentences)
        lines += ["pace %d %d" % pace for pace in self.paces]
        lines += self.expected
        with open(os.path.join(folder, self.name + ".expected"), "w") as f:
            f.write("\n".join(lines) + "\n")


# Sentences of one fix.
def rmc(t, fix, status="A"):
    return "%sRMC,%s,%s,%s,5.2,87.0,%s,,,%s" % (t, fix.time(), status, fix.position_fields(), fix.ddmmyy(), "A" if status == "A" else "N")


def gga(t, fix, quality=1):
    return "%sGGA,%s,%s,%d,08,0.9,12.3,M,45.6,M,," % (t, fix.time(), fix.position_fields(), quality)


def gll(t, fix):
    return "%sGLL,%s,%s,A,A" % (t, fix.position_fields(), fix.time())


def zda(t, fix):
    return "%sZDA,%s,%02d,%02d,%04d,00,00" % (t, fix.time(), fix.day, fix.month, fix.year)


def vtg(t):
    return "%sVTG,87.0,T,,M,5.2,N,9.6,K,A" % t


def gsv(t, count, index):
    first = 1 + 4 * (index - 1)
    sats = ",".join("%02d,%02d,%03d,%02d" % (first + i, 10 + 7 * i, 40 * i + index, 30 + i) for i in range(4))
    return "%sGSV,%d,%d,%d,%s" % (t, count, index, 4 * count, sats)


def moving(second):
    """The ship, from 55 30.1234 N 020 10.5000 E heading east and a little
    north, one fix a second."""
    return Fix(second, (55 * 60 + 30) * 10000 + 1234 + 37 * second, (20 * 60 + 10) * 10000 + 5000 + 521 * second)


def ship_bus():
    s = Scenario("ship-bus", """
A multiplexed ship bus: a gyro heading (HDG) at 10 Hz between the GPS's
RMC once a second, a depth (DBT) and a log (VHW) now and then. Every
second gives one position, one time and one date from RMC.""")
    for second in range(20):
        fix = moving(second)
        s.second(second)
        s.good(rmc("GP", fix))
        s.all_from("GP", "RMC", fix)
        for tenth in range(10):
            s.good("HCHDG,%.1f,,,3.1,E" % (87.0 + 0.1 * tenth))
            if tenth == 4 and second % 2 == 0:
                s.good("SDDBT,0065.6,f,0020.0,M,0010.9,F")
            if tenth == 7 and second % 3 == 0:
                s.good("VWVHW,,T,,M,5.3,N,9.8,K")
    return s


def multi_gnss():
    s = Scenario("multi-gnss", """
A multi-GNSS receiver in the southern and eastern hemispheres: each second
GGA, two GSA, 24 GSV of four systems, RMC and VTG. Every second gives one
position, one time and one date from RMC.""")
    for second in range(15):
        fix = Fix(second, -((33 * 60 + 56) * 10000 + 4650) - 29 * second, (151 * 60 + 24) * 10000 + 5567 + 311 * second)
        s.second(second)
        s.good(gga("GN", fix))
        s.good("GNGSA,A,3,01,02,05,12,14,,,,,,,,1.5,0.9,1.2,1")
        s.good("GNGSA,A,3,65,66,72,,,,,,,,,,1.5,0.9,1.2,2")
        for talker in ("GP", "GL", "GA", "GB"):
            for index in range(1, 7):
                s.good(gsv(talker, 6, index))
        s.good(rmc("GN", fix))
        s.all_from("GN", "RMC", fix)
        s.good(vtg("GN"))
    return s


def cold_start():
    s = Scenario("cold-start", """
A receiver starting cold. Seconds 0-4: no time and no fix (empty fields,
status V, fix quality 0, mode N): nothing but the sentences. Seconds 5-7:
the receiver has the time but no fix yet: a time each second, no position,
no date (a void RMC's date is not taken). From second 8: a fix, and one
position, time and date each second.""")
    for second in range(15):
        fix = moving(second)
        s.second(second)
        if second < 5:
            s.good("GPRMC,,V,,,,,,,,,,N")
            s.good("GPGGA,,,,,,0,00,99.99,,,,,,")
            s.good("GPGSA,A,1,,,,,,,,,,,,,99.99,99.99,99.99")
            s.good("GPGSV,1,1,00")
            s.good("GPVTG,,,,,,,,,N")
            s.good("GPGLL,,,,,,V,N")
        elif second < 8:
            s.good("GPRMC,%s,V,,,,,,,%s,,,N" % (fix.time(), fix.ddmmyy()))
            s.time("GP", "RMC", fix)
            s.good("GPGGA,%s,,,,,0,03,25.5,,,,,," % fix.time())
            s.good("GPGSA,A,1,07,12,19,,,,,,,,,,25.5,25.5,25.5")
            s.good("GPGSV,1,1,03,07,40,083,21,12,17,308,25,19,07,344,18")
            s.good("GPVTG,,,,,,,,,N")
            s.good("GPGLL,,,,,%s,V,N" % fix.time())
        else:
            s.good(rmc("GP", fix))
            s.all_from("GP", "RMC", fix)
            s.good(gga("GP", fix))
            s.good("GPGSA,A,3,07,12,19,24,,,,,,,,,2.1,1.2,1.7")
            s.good("GPGSV,1,1,04,07,40,083,41,12,17,308,45,19,07,344,38,24,22,228,40")
            s.good(vtg("GP"))
            s.good(gll("GP", fix))
    return s


def late_open():
    s = Scenario("late-open", """
A port opened in the middle of a sentence, and a receiver that restarts
mid-sentence twice: a GGA cut off by the ZDA after it, once with and once
without a checksum. Each second: RMC, GGA, ZDA; position from RMC, time and
date from ZDA, which this ship's configuration prefers.""",
                 [("Coordinates", ["RMC", "GGA"]), ("Time", ["ZDA", "RMC"]), ("Date", ["ZDA", "RMC"])])
    tail = b"$" + (gga("GP", moving(-1)).encode())
    s.spoilt(tail[40:] + b"*" + checksum(tail[1:]) + b"\r\n")
    for second in range(12):
        fix = moving(second)
        s.second(second)
        s.good(rmc("GP", fix))
        s.position("GP", "RMC", fix)
        if second in (4, 8):
            s.spoilt("$" + gga("GP", fix)[:12])
            s.good(zda("GP", fix), with_checksum=second == 4)
        else:
            s.good(gga("GP", fix))
            s.good(zda("GP", fix))
        s.time("GP", "ZDA", fix)
        s.date("GP", "ZDA", fix)
    return s


def doubled_start():
    s = Scenario("doubled-start", """
A receiver that starts every sentence with "$$". Each sentence is read as
the one it is; one position, time and date a second from RMC.""")
    for second in range(10):
        fix = moving(second)
        s.second(second)
        s.spoilt("$")
        s.good(rmc("GP", fix))
        s.all_from("GP", "RMC", fix)
        s.spoilt("$")
        s.good(gga("GP", fix))
        s.spoilt("$")
        s.good(vtg("GP"))
    return s


def doubled_start_summed():
    s = Scenario("doubled-start-summed", """
A receiver that starts every sentence with "$$" and counts the second "$"
into its checksum. Each sentence is read as the one it is (and passed on
with the checksum of a plain sentence); one position, time and date a
second from RMC.""")
    for second in range(10):
        fix = moving(second)
        s.second(second)
        for body in (rmc("GP", fix), gga("GP", fix), vtg("GP")):
            s.good(body, start=b"$$", summed=b"$")
        s.all_from("GP", "RMC", fix)
    return s


def doubled_start_plain():
    s = Scenario("doubled-start-plain", """
A current multi-GNSS receiver that starts every sentence with "$$" and sums
its checksum as usual, over the text after the second "$". NMEA 4.1: RMC
with a mode and a navigational status after it (S, C, U or V; V says the
receiver gives no navigational status, not that its fix is void), GGA and
VTG; seconds to three decimals, minutes to five. Each second with a fix: one
position, time and date from RMC, the speed and course from VTG. Seconds 5
and 6 without a fix (RMC status V and mode N, GGA quality 0, VTG mode N):
the time alone.""",
                 ALL_SENSORS + [("Speed", ["VTG"]), ("Heading", ["VTG"])])
    for second in range(12):
        fix = Fix(second, (47 * 60 + 23) * 100000 + 484 + 41 * second, 45 * 100000 + 88150 + 57 * second,
                  day=21, month=3, year=2025, minute_decimals=5, second_decimals=3)
        s.second(second)
        if second in (5, 6):
            bodies = ("GNRMC,%s,V,,,,,,,%s,,,N,V" % (fix.time(), fix.ddmmyy()),
                      "GNGGA,%s,,,,,0,00,99.99,,,,,," % fix.time(), "GNVTG,,T,,M,,N,,K,N")
            s.time("GN", "RMC", fix)
        else:
            speed, course = "%.1f" % (0.5 + 0.1 * (second % 3)), "%.1f" % (120.9 + 0.7 * second)
            status = "SCUV"[second % 4]
            bodies = ("GNRMC,%s,A,%s,%s,%s,%s,,,A,%s" % (fix.time(), fix.position_fields(), speed, course,
                                                         fix.ddmmyy(), status),
                      gga("GN", fix), "GNVTG,%s,T,,M,%s,N,%.3f,K,A" % (course, speed, float(speed) * 1.852))
            s.all_from("GN", "RMC", fix)
            s.speed("GN", "VTG", speed)
            s.course("GN", "VTG", course)
        for body in bodies:
            s.good(body, start=b"$$")
    return s


def no_fix_time():
    s = Scenario("no-fix-time", """
A receiver that loses its fix and keeps the time: each second GGA and ZDA.
Seconds 0-5 with a fix: position and time from GGA (listed first for the
time), date from ZDA. Seconds 6-17 without a fix: GGA with empty fields,
ZDA with the time. No position; the time sensor keeps to GGA until it has
had no time for half its loss period (1.5 s: the check after second 6 makes
it 2 s), then takes ZDA from second 7, so the time is never lost. Seconds
18-23 with a fix again: GGA carries the time and takes the time sensor back
at once.""",
                 [("Coordinates", ["GGA"]), ("Time", ["GGA", "ZDA"]), ("Date", ["ZDA"])])
    for second in range(24):
        fix = moving(second)
        s.second(second)
        with_fix = second < 6 or second >= 18
        if with_fix:
            s.good(gga("GP", fix))
            s.position("GP", "GGA", fix)
            s.time("GP", "GGA", fix)
        else:
            s.good("GPGGA,,,,,,0,00,99.99,,,,,,")
        s.good(zda("GP", fix))
        if 7 <= second < 18:
            s.time("GP", "ZDA", fix)
        s.date("GP", "ZDA", fix)
        s.paced_second()
    return s


def proprietary():
    s = Scenario("proprietary", """
A receiver that sends its own sentences beside RMC: a status (PMGNST) whose
address a reader that cuts two and three letters would take for a GNS, and
an error estimate (PGRME). The sensors prefer GNS, which this receiver does
not send: they settle on RMC and never read the proprietary sentences.""",
                 [("Coordinates", ["GNS", "RMC"]), ("Time", ["GNS", "RMC"]), ("Date", ["RMC"])])
    for second in range(12):
        fix = moving(second)
        s.second(second)
        s.good("PMGNST,02.12,3,T,534,05.0,+03327,00")
        s.good(rmc("GP", fix))
        # The search walks past GNS on the second RMC and takes the third.
        if second >= 2:
            s.position("GP", "RMC", fix)
            s.time("GP", "RMC", fix)
        s.date("GP", "RMC", fix)
        s.good("PGRME,15.0,M,45.0,M,25.0,M")
    return s


def cr_only():
    s = Scenario("cr-only", """
A receiver that ends its lines with CR alone. One position, time and date a
second from RMC.""")
    for second in range(10):
        fix = moving(second)
        s.second(second)
        s.good(rmc("GP", fix), end=b"\r")
        s.all_from("GP", "RMC", fix)
        s.good(gga("GP", fix), end=b"\r")
        s.good(vtg("GP"), end=b"\r")
    return s


def noise(rng, size):
    """Bytes as a port at the wrong baud rate reads them: any value, line
    ends and starts among them, but never a start followed by an address."""
    data = bytearray(rng.randrange(256) for _ in range(size))
    for i in range(len(data) - 1):
        if data[i] == ord("$"):
            data[i + 1] |= 0x80
    return bytes(data)


def wrong_baud():
    s = Scenario("wrong-baud", """
A port read at a wrong baud rate for five seconds: binary noise with line
ends in it, a start followed by garbage, and address-like lines whose
fields are not text. Then the rate is right: one position, time and date a
second from RMC, nothing from the noise.""")
    rng = random.Random(20260315)
    for second in range(5):
        s.spoilt(noise(rng, 400))
        s.spoilt(b"$GPRMC,\xa7" + noise(rng, 60) + b"\r\n")
        s.spoilt(b"$GPGGA,\x81\xf3,A,\x9e\x12\x13" + b"\r\n")
        s.spoilt(b"$\x9bGPRMC,1,2\n\r")
        s.spoilt(noise(rng, 200))
    s.spoilt(b"\r\n")
    for second in range(10):
        fix = moving(second)
        s.second(second)
        s.good(rmc("GP", fix))
        s.all_from("GP", "RMC", fix)
        s.good(gga("GP", fix))
    return s


def main(folder):
    for make in (ship_bus, multi_gnss, cold_start, late_open, doubled_start, doubled_start_summed,
                 doubled_start_plain, no_fix_time, proprietary, cr_only, wrong_baud):
        make().write(folder)


if __name__ == "__main__":
    main(sys.argv[1])
