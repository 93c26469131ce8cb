#!/usr/bin/env python3
"""Writes the golden profile blobs, field by field from the format's tables,
without the program's code (every value one the settings pages can set):

- profile_defaults.bin: the blob of a fresh installation;
- profile_distinct.bin: every field away from its default and, where its
  range allows, from its neighbours and from the same field of the other
  records, so that two fields swapped, a field read into another record or
  a byte order turned fails against it.

    python3 make_profile_defaults.py [output directory]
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


# Each record's fields in the blob's order: (name, packer).
CHANNEL = [
    ("view_mode_main", i32), ("view_mode_ext", i32), ("ext_view", i32), ("ping_filter", i32),
    ("fm", i32), ("power", i32), ("tvg", i32), ("add_12db", i32),
    ("depth_alarm", i32), ("danger_depth_alarm", i32),
    ("filter_db", i16), ("filter_db_ext", i16),
    ("scale_db", u8), ("palette_gain", u8),
    ("shift_byte", u8), ("shift_byte_ext", u8), ("palette_gain_ext", u8),
    ("shift", u16), ("shift_ext", u16), ("reserved_3", u16),
    ("gain", u8), ("reserved_4", u8), ("gain_auto", u8),
    ("search_type", i32),
    ("search_level", u8), ("search_on", u8), ("depth_out_channel", u8),
    ("alarm_file_0", wide), ("alarm_file_1", wide), ("alarm_file_2", wide),
]

TRAWL = [
    ("view_mode_main", i32), ("view_mode_main_copy", i32), ("view_mode_ext", i32), ("ext_view", i32),
    ("ping_filter", i32),
    ("tvg_up", i32), ("tvg_down", i32), ("gain_up", i32), ("gain_down", i32), ("add_12db", i32),
    ("depth_alarm_up", i32), ("depth_alarm_down", i32), ("reserved_1", i32), ("trawl_mode", i32),
    ("filter_db", i16), ("filter_db_ext", i16),
    ("scale_db", u8), ("palette_gain", u8),
    ("shift_byte_up", u8), ("shift_byte_down", u8), ("shift_byte_ext", u8), ("palette_gain_ext", u8),
    ("shift_up", u16), ("shift_down", u16), ("shift_ext", u16), ("reserved_4", u16),
    ("gain", u8), ("reserved_5", u8), ("gain_auto", u8),
    ("search_type", i32),
    ("search_level", u8), ("search_on", u8), ("depth_out_channel", u8), ("reserved_6", u8),
    ("catch_sensor_0", u8), ("catch_sensor_1", u8), ("catch_sensor_2", u8), ("catch_sensor_3", u8),
    ("alarm_file_0", wide), ("alarm_file_1", wide), ("alarm_file_2", wide), ("alarm_file_3", wide),
    ("alarm_file_4", wide),
]

GLOBALS = [("dlt_pingrate", i32), ("range_pingrate", i32), ("velocity", i16), ("external_sync", u8)]

VIEW = [
    ("nav_time", u8), ("nav_coordinates", u8), ("nav_speed", u8), ("nav_heading", u8),
    ("snd_temperature", u8),
    ("trawl_temperature", u8), ("trawl_depth", u8), ("trawl_catches", u8),
    ("trn_gain", u8), ("trn_tvg", u8), ("trn_filter", u8), ("trn_velocity", u8), ("trn_power", u8),
    ("trn_alarm", u8),
    ("x", i32), ("y", i32), ("width", i32), ("height", i32),
    ("ctrl_panel_side", u8), ("active_tab", u8), ("theme_variant", u8), ("reserved", u8),
    ("scroll_speed", u8), ("grid_lines", u8), ("extension_panel", u8), ("ascope_on", u8),
    ("sound_alarms_on", u8),
    ("palette", narrow),
]

RECORD_PLAY = [("player_speed", i32), ("record_file_size", i32), ("record_type", u8), ("record_nav", u8)]


def pack(layout, values):
    assert set(values) == {name for name, _ in layout}, set(values) ^ {name for name, _ in layout}
    return b"".join(packer(values[name]) for name, packer in layout)


def default_channel():
    return dict(
        view_mode_main=0, view_mode_ext=0, ext_view=0, ping_filter=0, fm=0, power=0, tvg=0, add_12db=0,
        depth_alarm=10, danger_depth_alarm=10, filter_db=0, filter_db_ext=0, scale_db=1, palette_gain=0,
        shift_byte=0, shift_byte_ext=0, palette_gain_ext=0, shift=0, shift_ext=0, reserved_3=0,
        gain=6, reserved_4=0, gain_auto=0, search_type=0, search_level=-12, search_on=1, depth_out_channel=0,
        alarm_file_0="alarm1.wav", alarm_file_1="alarm2.wav", alarm_file_2="danger.wav")


def default_trawl():
    return dict(
        view_mode_main=0, view_mode_main_copy=0, view_mode_ext=0, ext_view=0, ping_filter=0,
        tvg_up=0, tvg_down=0, gain_up=0, gain_down=0, add_12db=0,
        depth_alarm_up=10, depth_alarm_down=20, reserved_1=1, trawl_mode=1, filter_db=0, filter_db_ext=0,
        scale_db=1, palette_gain=0, shift_byte_up=0, shift_byte_down=0, shift_byte_ext=0, palette_gain_ext=0,
        shift_up=0, shift_down=0, shift_ext=0, reserved_4=0, gain=6, reserved_5=0, gain_auto=0,
        search_type=0, search_level=-12, search_on=1, depth_out_channel=0, reserved_6=0,
        catch_sensor_0=0, catch_sensor_1=0, catch_sensor_2=0, catch_sensor_3=0,
        alarm_file_0="alarm1.wav", alarm_file_1="alarm2.wav", alarm_file_2="catch1.wav",
        alarm_file_3="catch2.wav", alarm_file_4="cable.wav")


def default_globals():
    return dict(dlt_pingrate=500, range_pingrate=100, velocity=1500, external_sync=0)


def default_view():
    return dict(
        nav_time=1, nav_coordinates=1, nav_speed=1, nav_heading=1, snd_temperature=0,
        trawl_temperature=0, trawl_depth=0, trawl_catches=0,
        trn_gain=0, trn_tvg=0, trn_filter=0, trn_velocity=0, trn_power=0, trn_alarm=0,
        x=0, y=0, width=0, height=0, ctrl_panel_side=1, active_tab=0, theme_variant=0, reserved=0,
        scroll_speed=1, grid_lines=5, extension_panel=1, ascope_on=1, sound_alarms_on=0, palette="white_theme")


def default_record_play():
    return dict(player_speed=50, record_file_size=5, record_type=0, record_nav=0)


# The distinct values: s is the sounder (0-3), k the channel (0 HF, 1 LF).
# viewshell/tests/profile_golden_test.cpp names the same values field by field.
def distinct_channel(s, k):
    n = 2 * s + k  # 0..7
    return dict(
        view_mode_main=1 + (n % 3), view_mode_ext=1, ext_view=1 + k, ping_filter=3 - k, fm=1, power=2 - k,
        tvg=3 - (n % 3), add_12db=1,
        depth_alarm=101 + n, danger_depth_alarm=201 + n, filter_db=-301 - n, filter_db_ext=401 + n,
        scale_db=3 + 3 * k, palette_gain=-21 - n, shift_byte=31 + n, shift_byte_ext=41 + n,
        palette_gain_ext=11 + n, shift=0x1101 + n, shift_ext=0x2202 + n, reserved_3=0x3303 + n,
        gain=7 + n, reserved_4=61 + n, gain_auto=1, search_type=1, search_level=-31 - n, search_on=0,
        depth_out_channel=1,
        alarm_file_0=f"more {n}.wav", alarm_file_1=f"less {n}.wav", alarm_file_2=f"danger {n}.wav")


def distinct_trawl(s):
    return dict(
        view_mode_main=1 + (s % 3), view_mode_main_copy=3 - (s % 3), view_mode_ext=1, ext_view=2 + s,
        ping_filter=1 + (s % 3), tvg_up=1 + (s % 2), tvg_down=2 - (s % 2), gain_up=2 - (s % 2),
        gain_down=1 + (s % 2), add_12db=1,
        depth_alarm_up=501 + s, depth_alarm_down=601 + s, reserved_1=701 + s, trawl_mode=2 * (s % 2),
        filter_db=-801 - s, filter_db_ext=901 + s, scale_db=6 - 3 * (s % 2), palette_gain=-11 - s,
        shift_byte_up=111 + s, shift_byte_down=121 + s, shift_byte_ext=131 + s, palette_gain_ext=21 + s,
        shift_up=0x4404 + s, shift_down=0x5505 + s, shift_ext=0x6606 + s, reserved_4=0x7707 + s,
        gain=12 + s, reserved_5=141 + s, gain_auto=1, search_type=1, search_level=-51 - s, search_on=0,
        depth_out_channel=1, reserved_6=161 + s,
        catch_sensor_0=1, catch_sensor_1=0, catch_sensor_2=1, catch_sensor_3=s % 2,
        alarm_file_0=f"up {s}.wav", alarm_file_1=f"down {s}.wav", alarm_file_2=f"catch one {s}.wav",
        alarm_file_3=f"catch two {s}.wav", alarm_file_4=f"cable {s}.wav")


def distinct_globals():
    return dict(dlt_pingrate=321, range_pingrate=4321, velocity=1432, external_sync=1)


def distinct_view():
    return dict(
        nav_time=0, nav_coordinates=1, nav_speed=0, nav_heading=0, snd_temperature=1,
        trawl_temperature=1, trawl_depth=0, trawl_catches=1,
        trn_gain=1, trn_tvg=0, trn_filter=1, trn_velocity=1, trn_power=0, trn_alarm=1,
        x=-17, y=23, width=1279, height=1023, ctrl_panel_side=0, active_tab=2, theme_variant=3, reserved=9,
        scroll_speed=16, grid_lines=15, extension_panel=0, ascope_on=0, sound_alarms_on=1,
        palette="night_owl")


def distinct_record_play():
    return dict(player_speed=333, record_file_size=77, record_type=1, record_nav=2)


def blob(channel, trawl, globals_, view, record_play):
    out = bytes([4]) + b"SDP"
    for s in range(4):
        out += pack(CHANNEL, channel(s, 0)) + pack(CHANNEL, channel(s, 1)) + pack(TRAWL, trawl(s))
    out += pack(GLOBALS, globals_()) + pack(VIEW, view()) + pack(RECORD_PLAY, record_play())
    return out


if __name__ == "__main__":
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent
    defaults = blob(lambda s, k: default_channel(), lambda s: default_trawl(), default_globals, default_view,
                    default_record_play)
    assert len(defaults) == 2092, len(defaults)
    (folder / "profile_defaults.bin").write_bytes(defaults)
    (folder / "profile_distinct.bin").write_bytes(
        blob(distinct_channel, distinct_trawl, distinct_globals, distinct_view, distinct_record_play))
