// Applying a profile: the events fired, in order, for the sounders and for
// the rest of the display; the settings frames held back until the end; the
// current profile file loaded and saved through the profile store.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "shared/fourcc.h"
#include "tests/support/log_capture.h"
#include "viewshell/core/current_profile.h"
#include "viewshell/core/default_blocks.h"
#include "viewshell/core/profile_apply.h"
#include "viewshell/core/profile_blob.h"
#include "viewshell/core/sounder_param_blocks.h"
#include "viewshell/core/sounder_param_profile.h"
#include "viewshell/core/view_ranges.h"
#include "viewshell/tests/manager_fixture.h"

using namespace s_core;
using namespace s_core::s_test;
using namespace s_core::s_sounder;
using strings = std::vector<std::string>;

namespace {

// Records whose values say where they come from: k = 10 x sounder index +
// 1 for HF, 2 for LF, 3 for trawl.
s_channel_profile channel_record(int k) {
  s_channel_profile c;
  c.view_mode_main = e_mode_view_main(k % 4);
  c.view_mode_ext = e_mode_view_ext(k % 2);
  c.ext_view = k % 3;
  c.shift = uint16_t(100 + k);
  c.shift_byte = uint8_t(k);
  c.shift_ext = uint16_t(200 + k);
  c.shift_byte_ext = uint8_t(k + 1);
  c.add_12db = e_12db_state::on;
  c.gain = uint8_t(k % 16);
  c.gain_auto = true;
  c.tvg = e_tvg_sd_state::normal;
  c.fm = e_fm_state::on;
  c.power = e_power_state::maximum;
  c.scale_db = 3;
  c.filter_db = short(k);
  c.filter_db_ext = short(-k);
  c.ping_filter = e_snd_filter::minimum;
  c.alarm_files[0] = L"more" + std::to_wstring(k) + L".wav";
  c.depth_alarm = 300 + k;
  c.danger_depth_alarm = 400 + k;
  c.search_type = e_type_search::by_level;
  c.search_level = int8_t(-k);
  c.search_on = false;
  c.depth_out_channel = 1;
  return c;
}

s_trawl_profile trawl_record(int k) {
  s_trawl_profile t;
  t.ext_view = 5;
  t.view_mode_main = e_mode_view_main::white_line;
  t.view_mode_ext = e_mode_view_ext::bottom;
  t.shift_up = uint16_t(100 + k);
  t.shift_byte_up = 1;
  t.shift_down = uint16_t(200 + k);
  t.shift_byte_down = 2;
  t.shift_ext = uint16_t(300 + k);
  t.shift_byte_ext = 3;
  t.gain = 7;
  t.add_12db = e_12db_state::on;
  t.tvg_up = e_tvg_tr_state::maximum;
  t.tvg_down = e_tvg_tr_state::normal;
  t.gain_up = e_gain_trawl_state::normal;
  t.gain_down = e_gain_trawl_state::maximum;
  t.scale_db = 6;
  t.filter_db = 8;
  t.filter_db_ext = 9;
  t.ping_filter = e_snd_filter::maximum;
  t.alarm_files[2] = L"fish.wav";
  t.depth_alarm_up = 15;
  t.depth_alarm_down = 25;
  t.search_level = -5;
  t.catch_sensors.sensor[0] = t.catch_sensors.sensor[3] = true;
  t.trawl_mode = e_trawl_mode::upper; // applied first: the layout goes with it
  return t;
}

s_profile_settings distinct_record() {
  s_profile_settings r;
  for (int i = 0; i < profile_sounders; ++i) {
    r.sounders[i].hf = channel_record(10 * i + 1);
    r.sounders[i].lf = channel_record(10 * i + 2);
    r.sounders[i].trawl = trawl_record(10 * i + 3);
  }
  r.dlt_pingrate = 250;
  r.range_pingrate = 333;
  r.velocity = 1470;
  r.external_sync = 1;
  r.view.scroll_speed = 4;
  r.view.grid_lines = 7;
  r.view.ascope_on = false;
  r.view.sound_alarms_on = true;
  r.view.extension_panel = false;
  r.view.ctrl_panel_side = 0;
  r.view.theme_variant = 2;
  r.view.palette = "black_theme";
  r.view.active_tab = 2;
  r.view.nav_blocks = {true, false, true, false};
  r.view.trawl_blocks.depth = true;
  r.view.trn_blocks.power = true;
  r.view.window_rect = {10, 20, 800, 600};
  r.record_play = {120, 40, s_gui::e_type_record::one_file, 0};
  return r;
}

std::string n(int v) {
  return std::to_string(v);
}

// The order in which a channel record is fired, written out field by field.
strings channel_events(const std::string& c, const s_channel_profile& r) {
  const std::string a = "(" + c + ", ";
  return {
      "set_view_mode_main" + a + n(int(r.view_mode_main)) + ")",
      "set_view_mode_ext" + a + n(int(r.view_mode_ext)) + ")",
      "activate_ext_view" + a + n(r.ext_view) + ")",
      "set_shift_range_snd" + a + n(r.shift) + ", " + n(r.shift_byte) + ")",
      "set_shift_range_snd_ext" + a + n(r.shift_ext) + ", " + n(r.shift_byte_ext) + ")",
      "set_12db" + a + "1)",
      "set_gain" + a + n(r.gain) + ", 1)",
      "set_tvg" + a + "2)",
      "set_fm" + a + "1)",
      "set_power" + a + "2)",
      "set_scale_db" + a + "3)",
      "set_filter_db" + a + n(r.filter_db) + ", 0)",
      "set_filter_db" + a + n(r.filter_db_ext) + ", 1)",
      "set_ping_filter" + a + "1)",
      "set_alarm_filename" + a + "0, " + s_platform::to_utf8(r.alarm_files[0]) + ")",
      "set_alarm_filename" + a + "1, alarm2.wav)",
      "set_alarm_filename" + a + "2, danger.wav)",
      "enable_depth_alarm_snd" + a + n(r.depth_alarm) + ")",
      "enable_danger_depth_alarm_snd" + a + n(r.danger_depth_alarm) + ")",
      "set_type_search_ground" + a + "1, " + n(r.search_level) + ")",
      "enable_search_ground" + a + "0)",
      "set_depth_out_channel" + a + "1)",
  };
}

strings trawl_events(const std::string& c, const s_trawl_profile& t) {
  const std::string a = "(" + c + ", ";
  return {
      // The manager's handler of the mode announces the ping period before
      // the recorder hears the mode.
      "set_range_pingrate(0)",
      "set_trawl_mode" + a + n(int(t.trawl_mode)) + ")",
      "activate_ext_view" + a + "5)",
      "set_view_mode_main" + a + "1)",
      "set_view_mode_ext" + a + "1)",
      "set_shift_range_trawl" + a + "1, " + n(t.shift_up) + ", 1)",
      "set_shift_range_trawl" + a + "0, " + n(t.shift_down) + ", 2)",
      "set_shift_range_trawl_ext" + a + "0, " + n(t.shift_ext) + ", 3)",
      "set_gain" + a + "7, 0)",
      "set_12db" + a + "1)",
      "set_tvg_trawl" + a + "1, 2)",
      "set_tvg_trawl" + a + "0, 1)",
      "set_gain_trawl" + a + "1, 1)",
      "set_gain_trawl" + a + "0, 2)",
      "set_scale_db" + a + "6)",
      "set_filter_db" + a + "8, 0)",
      "set_filter_db" + a + "9, 1)",
      "set_ping_filter" + a + "3)",
      "set_alarm_filename" + a + "3, alarm1.wav)",
      "set_alarm_filename" + a + "4, alarm2.wav)",
      "set_alarm_filename" + a + "5, fish.wav)",
      "set_alarm_filename" + a + "6, catch2.wav)",
      "set_alarm_filename" + a + "7, cable.wav)",
      "enable_depth_alarm_ts" + a + "15, 25)",
      "set_type_search_ground" + a + "0, -5)",
      "enable_search_ground" + a + "1)",
      "set_depth_out_channel" + a + "0)",
      "show_catch_sensor" + a + "1001)",
  };
}

strings sorted(strings events) {
  std::sort(events.begin(), events.end());
  return events;
}

strings joined(std::initializer_list<strings> parts) {
  strings out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The transceiver settings of records for the two turns of the test below:
// each channel's power, TVG, chirp, +12 dB and gain, and the trawl's gain,
// +12 dB, TVG up and down, gain step up and down.
struct s_channel_values {
  int power, tvg, fm, add_12db, gain;
};
struct s_trawl_values {
  int gain, add_12db, tvg_up, tvg_down, gain_up, gain_down;
};
void set(s_channel_profile& c, const s_channel_values& v) {
  c.power = e_power_state(v.power);
  c.tvg = e_tvg_sd_state(v.tvg);
  c.fm = e_fm_state(v.fm);
  c.add_12db = e_12db_state(v.add_12db);
  c.gain = uint8_t(v.gain);
}

s_profile_settings spread_record(int turn) {
  constexpr s_channel_values first_hf[] = {{2, 1, 1, 0, 11}, {0, 3, 0, 1, 5}};
  constexpr s_channel_values first_lf[] = {{1, 3, 0, 1, 4}, {2, 0, 1, 0, 9}};
  constexpr s_channel_values second_hf[] = {{0, 2, 1, 1, 13}, {1, 1, 0, 0, 2}};
  constexpr s_trawl_values trawl[] = {{7, 1, 2, 1, 0, 2}, {12, 0, 1, 0, 2, 0}};
  s_profile_settings r = distinct_record();
  set(r.sounders[0].hf, first_hf[turn]);
  set(r.sounders[0].lf, first_lf[turn]);
  set(r.sounders[1].hf, second_hf[turn]);
  s_trawl_profile& t = r.sounders[1].trawl;
  const s_trawl_values& v = trawl[turn];
  t.gain = uint8_t(v.gain);
  t.add_12db = e_12db_state(v.add_12db);
  t.tvg_up = e_tvg_tr_state(v.tvg_up);
  t.tvg_down = e_tvg_tr_state(v.tvg_down);
  t.gain_up = e_gain_trawl_state(v.gain_up);
  t.gain_down = e_gain_trawl_state(v.gain_down);
  if (turn == 1) {
    r.dlt_pingrate = 120;
    r.range_pingrate = 90;
    r.velocity = 1520;
    r.external_sync = 0;
  }
  return r;
}

// The fixture's sounders: KTRB1 without a trawl, KTRB2 with one.
struct s_installed {
  const char* id;
  int index;
  bool trawl;
};
constexpr s_installed installed_sounders[] = {{"KTRB1", 0, false}, {"KTRB2", 1, true}};

// Values sent, by parameter and by where they went: "ch1", "ch0", "ch0 up"
// or "ch0 down" for a channel's block, "" for the sounder as a whole.
using sent_map = std::map<std::string, std::map<std::string, std::vector<double>>>;

// Journal lines ("set_power [01 00 00 00 02 00 00 00]", "set_velocity f64
// 1470") read as the device reads them: a block's channel in bytes 0-3
// where the value stands after them, the transducer flag in byte 4 where the
// row takes trawl bytes alone, the value a little-endian number from the
// row's place to the block's end.
sent_map sent_values(const strings& lines) {
  using namespace s_devices::s_ktrb_network;
  sent_map out;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string name, kind;
    in >> name >> kind;
    const auto row =
        std::find_if(std::begin(sounder_param_table), std::end(sounder_param_table),
                     [&](const s_sounder_param_row& r) { return s_platform::to_utf8(r.name) == name; });
    if (row == std::end(sounder_param_table) || kind.empty() || kind[0] != '[') {
      double value = 0;
      in >> value;
      out[name][""].push_back(value);
      continue;
    }
    std::vector<uint8_t> bytes{uint8_t(std::stoul(kind.substr(1), nullptr, 16))};
    for (std::string b; in >> b;)
      bytes.push_back(uint8_t(std::stoul(b, nullptr, 16)));
    const auto number = [&](size_t from, size_t to) {
      uint64_t v = 0;
      for (size_t i = std::min(to, bytes.size()); i > from; --i)
        v = v << 8 | bytes[i - 1];
      return v;
    };
    std::string slot; // a block of a value alone is the sounder's as a whole
    if (row->value_at >= 4)
      slot = "ch" + std::to_string(number(0, 4));
    if (row->lf == no_byte && row->trawl_up != no_byte)
      slot += bytes.at(4) ? " up" : " down";
    out[name][slot].push_back(double(number(row->value_at, bytes.size())));
  }
  return out;
}

// What an apply of `record` sends one sounder, from the profile's rows.
sent_map expected_values(const s_sounder_profile& p, bool trawl, const s_profile_settings& record) {
  sent_map out;
  for (const s_param_profile_row& row : param_profile_table) {
    const std::string name = s_platform::to_utf8(param_name(row.id));
    if (row.channel) {
      out[name]["ch1"].push_back(double(row.channel.read(p.hf)));
      if (!trawl)
        out[name]["ch0"].push_back(double(row.channel.read(p.lf)));
    }
    if (row.trawl && trawl && row.trawl_down) {
      out[name]["ch0 up"].push_back(double(row.trawl.read(p.trawl)));
      out[name]["ch0 down"].push_back(double(row.trawl_down.read(p.trawl)));
    } else if (row.trawl && trawl) {
      // A block of a value alone (the trawl mode) is the sounder's as a whole.
      const auto device_row = std::find_if(std::begin(s_devices::s_ktrb_network::sounder_param_table),
                                           std::end(s_devices::s_ktrb_network::sounder_param_table),
                                           [&](const s_devices::s_ktrb_network::s_sounder_param_row& r) {
                                             return s_platform::to_utf8(r.name) == name;
                                           });
      out[name][device_row->value_at >= 4 ? "ch0" : ""].push_back(double(row.trawl.read(p.trawl)));
    }
    if (row.settings[0]) {
      int64_t sum = 0;
      for (const auto& f : row.settings)
        sum += f ? f.read(record) : 0;
      out[name][""].push_back(double(sum));
    }
  }
  return out;
}

class s_fake_window final : public i_window {
public:
  explicit s_fake_window(s_hub_recorder& events) : m_events(events) {}
  int set_screen_mode(bool, bool) override { return 0; }
  void set_rect(const s_window_rect* r) override {
    m_events.note("set_rect(" + n(r->x) + ", " + n(r->y) + ", " + n(r->width) + ", " + n(r->height) + ")");
  }
  void get_window_rect(s_window_rect*) override {}
  void get_saved_rect(s_window_rect*) override {}
  void begin_drag(bool) override {}
  void close() override {}

private:
  s_hub_recorder& m_events;
};

// A profile store that hands out a set blob or fails with a set code, and
// keeps what it is asked to save.
class s_fake_store final : public i_profile {
public:
  void reserved(uint32_t, uint32_t) override {}
  void load(s_result* result, const wchar_t* path, void** data, int* size) override {
    loaded_path = path;
    if (code) {
      result->code = code;
      return;
    }
    *data = blob.empty() ? nullptr : blob.data();
    *size = int(blob.size());
  }
  void save(s_result* result, const wchar_t* path, const wchar_t* password, const void* data,
            int size) override {
    saved_path = path;
    saved_password = password;
    saved.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    if (code)
      result->code = code;
  }
  void check_password(s_result*, const wchar_t*, const wchar_t*) override {}
  void check_password2(s_result*, const wchar_t*, const wchar_t*) override {}
  void check_password_ex(s_result*, const wchar_t*, const wchar_t*, const wchar_t*) override {}

  uint32_t code = 0;
  std::vector<uint8_t> blob;
  std::vector<uint8_t> saved;
  std::wstring loaded_path, saved_path, saved_password;
};

using profile_apply = s_manager_fixture;

} // namespace

TEST_F(profile_apply, sounder_part_fires_each_installed_channel_then_the_globals) {
  const s_profile_settings record = distinct_record();
  m_mgr.apply_profile(record);

  // KTRB1 has no trawl: its LF channel takes the LF record. KTRB2's LF
  // channel takes the trawl record. Records 3 and 4 have no sounder. Each
  // field is fired once with its value; in which order within the sounders
  // is the applier's own.
  EXPECT_EQ(sorted(m_recorder->take()), sorted(joined({channel_events("KTRB1/1", record.sounders[0].hf),
                                                       channel_events("KTRB1/0", record.sounders[0].lf),
                                                       channel_events("KTRB2/1", record.sounders[1].hf),
                                                       trawl_events("KTRB2/0", record.sounders[1].trawl),
                                                       {"set_dlt_pingrate(250)", "set_range_pingrate(333)",
                                                        "set_velocity(1470)", "external_sync_enable(1)"}})));
}

// Every parameter the profile keeps reaches each channel it belongs to once,
// with the value of its field (sounder_param_profile.h), nothing else is
// sent, and each sounder's settings go in one "cmd" at the end. Over the two
// records every pair of a channel's transceiver fields differs somewhere, so
// a parameter sent from another field than its row names is caught.
TEST_F(profile_apply, every_kept_parameter_is_sent_once_from_its_field_then_one_cmd) {
  for (int turn : {0, 1}) {
    SCOPED_TRACE("record " + n(turn));
    const s_profile_settings record = spread_record(turn);
    m_mgr.apply_profile(record);
    const strings sent = m_journal.take();
    for (const s_installed& sounder : installed_sounders) {
      SCOPED_TRACE(sounder.id);
      const std::string prefix = std::string(sounder.id) + " ";
      strings own;
      for (const std::string& line : sent)
        if (line.rfind(prefix, 0) == 0)
          own.push_back(line.substr(prefix.size()));
      ASSERT_FALSE(own.empty());
      EXPECT_EQ(own.back(), "cmd");
      EXPECT_EQ(std::count(own.begin(), own.end(), "cmd"), 1);
      own.pop_back();
      EXPECT_EQ(sent_values(own), expected_values(record.sounders[sounder.index], sounder.trawl, record));
    }
  }

  // Afterwards a setting has its own settings frame again.
  const auto hf = ch(L"KTRB1", 1);
  m_snd.s_set_power_dlgt.invoke(&hf, e_power_state::normal);
  EXPECT_EQ(m_journal.take(), (strings{"KTRB1 set_power [01 00 00 00 01 00 00 00]", "KTRB1 cmd"}));
}

// The records of sounders the installation does not have (3 and 4) stay in
// the settings as the profile held them, so a transceiver added later finds
// them, and the next save keeps them.
TEST_F(profile_apply, records_of_sounders_not_installed_are_kept) {
  const s_profile_settings record = distinct_record();
  m_mgr.apply_profile(record);
  for (int i : {2, 3}) {
    EXPECT_TRUE(m_settings.sounders[i].hf == record.sounders[i].hf) << i;
    EXPECT_TRUE(m_settings.sounders[i].lf == record.sounders[i].lf) << i;
    EXPECT_TRUE(m_settings.sounders[i].trawl == record.sounders[i].trawl) << i;
  }
}

// A view the profile holds nothing for opens with the ranges of a view of
// its kind that it holds, else deep enough to show the bottom; the views it
// holds keep theirs, whatever their ranges.
TEST(view_ranges, a_view_the_profile_lacks_takes_its_kinds_range_or_one_that_shows_the_bottom) {
  s_channel_profile sounder_view;
  sounder_view.shift_byte = 6; // 60 m
  sounder_view.shift = 12;
  sounder_view.gain = 9;
  s_trawl_profile trawl_view;
  trawl_view.shift_byte_up = 7;
  trawl_view.shift_byte_down = 2;
  s_channel_profile shallow; // the operator's 5 m at the surface, set
  shallow.gain = 3;
  const s_sounder_kinds sounder{true, true, false}, trawl{false, true, true}, hf_only{true, false, false};

  struct s_case {
    const char* name;
    std::vector<s_sounder_kinds> installed;
    std::function<void(s_profile_settings&)> held;
    // Range bytes expected: sounder i HF, LF, trawl up, trawl down.
    std::vector<std::array<int, 4>> ranges;
  };
  const s_case cases[] = {
      {"a fresh installation", {sounder, trawl}, [](s_profile_settings&) {}, {{8, 8, 0, 0}, {0, 0, 8, 3}}},
      {"a sounder added beside one held",
       {sounder, sounder},
       [&](s_profile_settings& r) { r.sounders[0].hf = r.sounders[0].lf = sounder_view; },
       {{6, 6, 0, 0}, {6, 6, 0, 0}}},
      {"the same channel first",
       {hf_only, sounder},
       [&](s_profile_settings& r) {
         r.sounders[0].hf = shallow;
         r.sounders[0].lf = sounder_view;
       },
       {{0, 6, 0, 0}, {0, 6, 0, 0}}},
      {"a trawl added beside one held",
       {trawl, sounder, trawl},
       [&](s_profile_settings& r) { r.sounders[0].trawl = trawl_view; },
       {{0, 0, 7, 2}, {8, 8, 0, 0}, {0, 0, 7, 2}}},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.name);
    s_profile_settings record;
    c.held(record);
    fill_missing_ranges(record, c.installed);
    for (size_t i = 0; i < c.ranges.size(); ++i) {
      const s_sounder_profile& s = record.sounders[i];
      EXPECT_EQ((std::array<int, 4>{s.hf.shift_byte, s.lf.shift_byte, s.trawl.shift_byte_up,
                                    s.trawl.shift_byte_down}),
                c.ranges[i])
          << "sounder " << i;
    }
  }
  // Only the ranges are taken: the new view keeps its own gain.
  s_profile_settings record;
  record.sounders[0].hf = sounder_view;
  fill_missing_ranges(record, {hf_only, hf_only});
  EXPECT_EQ(record.sounders[1].hf.shift, 12);
  EXPECT_EQ(record.sounders[1].hf.gain, s_channel_profile{}.gain);
}

// Fresh settings show the water temperature where a transceiver has a
// thermistor and the trawl's blocks where one has a trawl channel.
TEST(default_blocks, show_what_the_transceivers_send) {
  s_data::s_cfg_sounder_struct sounder, with_thermistor, trawl, trawl_lacking_its_channel;
  sounder.hf_channel_kind = sounder.lf_channel_kind = 1;
  with_thermistor = sounder;
  with_thermistor.sensor_type = 1;
  trawl.lf_channel_kind = 1;
  trawl.trawl_type = 4;
  trawl_lacking_its_channel.trawl_type = 4;
  struct s_case {
    std::vector<s_data::s_cfg_sounder_struct> sounders;
    bool water, trawl;
  };
  const s_case cases[] = {
      {{}, false, false},
      {{sounder}, false, false},
      {{sounder, with_thermistor}, true, false},
      {{trawl_lacking_its_channel}, false, false},
      {{sounder, trawl}, false, true},
      {{with_thermistor, trawl}, true, true},
  };
  for (const s_case& c : cases) {
    s_view_profile view;
    view.snd_blocks.temperature = view.trawl_blocks.depth = !c.water; // whatever it held
    show_configured_blocks(view, c.sounders);
    EXPECT_EQ(view.snd_blocks.temperature, c.water) << c.sounders.size();
    EXPECT_EQ(view.trawl_blocks.depth, c.trawl);
    EXPECT_EQ(view.trawl_blocks.temperature, c.trawl);
    EXPECT_EQ(view.trawl_blocks.catches, c.trawl);
  }
}

TEST_F(profile_apply, sounder_part_in_player_mode_stores_and_sends_nothing) {
  m_mgr.set_work_mode(s_echosounder_mgr::work_mode_player);
  const std::vector<uint8_t> before = write_profile_blob(m_settings);
  m_mgr.apply_profile(distinct_record());
  EXPECT_TRUE(m_journal.take().empty());
  EXPECT_EQ(write_profile_blob(m_settings), before);
}

// Views made again in player mode take the channel part alone: a replayed
// sounder the records of the installed sounder of its id (whatever the
// order the recording names them in), one the installation lacks the ranges
// of a view of its kind; nothing else of the profile is fired.
TEST_F(profile_apply, channel_part_in_player_mode_follows_the_sounders_replayed) {
  m_mgr.set_work_mode(s_echosounder_mgr::work_mode_player);
  s_data::s_cfg_sounder_struct stranger, own_trawl;
  stranger.source_id = L"KTR1"; // a tape's sounder
  stranger.hf_channel_kind = stranger.lf_channel_kind = 1;
  own_trawl.source_id = L"KTRB2";
  own_trawl.lf_channel_kind = 1;
  own_trawl.trawl_type = 3;
  report(stranger);
  report(own_trawl);
  m_recorder->take();
  const s_profile_settings record = distinct_record();

  m_mgr.apply_channel_profile(record);
  const strings events = m_recorder->take();
  const strings fired_ranges = [&] {
    strings out;
    for (const std::string& e : events)
      if (e.rfind("set_shift_range", 0) == 0)
        out.push_back(e);
    return out;
  }();
  const s_trawl_profile& t = record.sounders[1].trawl;
  const s_channel_profile &hf = record.sounders[0].hf, &lf = record.sounders[0].lf;
  EXPECT_EQ(fired_ranges,
            (strings{
                "set_shift_range_trawl(KTRB2/0, 1, " + n(t.shift_up) + ", 1)",
                "set_shift_range_trawl(KTRB2/0, 0, " + n(t.shift_down) + ", 2)",
                "set_shift_range_trawl_ext(KTRB2/0, 0, " + n(t.shift_ext) + ", 3)",
                "set_shift_range_snd(KTR1/1, " + n(hf.shift) + ", " + n(hf.shift_byte) + ")",
                "set_shift_range_snd_ext(KTR1/1, " + n(hf.shift_ext) + ", " + n(hf.shift_byte_ext) + ")",
                "set_shift_range_snd(KTR1/0, " + n(lf.shift) + ", " + n(lf.shift_byte) + ")",
                "set_shift_range_snd_ext(KTR1/0, " + n(lf.shift_ext) + ", " + n(lf.shift_byte_ext) + ")",
            }));
  EXPECT_EQ(
      std::count(events.begin(), events.end(), "set_gain(KTR1/1, " + n(s_channel_profile{}.gain) + ", 0)"), 1)
      << "the stranger's view keeps its own gain";
  for (const char* global :
       {"set_dlt_pingrate", "set_range_pingrate", "set_velocity", "external_sync_enable"})
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [&](const std::string& e) { return e.rfind(global, 0) == 0; }),
              0)
        << global;
  EXPECT_TRUE(m_journal.take().empty()) << "the player sends the transceivers nothing";
}

TEST_F(profile_apply, whole_profile_in_order_with_and_without_the_panel_position) {
  s_fake_window window(*m_recorder);
  const s_profile_targets to{&m_mgr, &window, &m_snd, &m_ctrl};
  const strings display = {
      "set_rect(10, 20, 800, 600)", "set_scrollspeed(4)",
      "set_cnt_gridlines(7)",       "ascope_enable(0)",
      "sound_alarm_enable(1)",      "em_enable(0)",
      "ctrlpanel_pos(0, 0)",        "chg_theme(2, 1)",
      "set_palette(black_theme)",   "vactive_tab_num(2, 1)",
      "view_nav_blocks(1010)",      "view_snd_blocks(0)",
      "view_tw_blocks(010)",        "view_trn_blocks(000010)",
      "set_player_speed(120)",      "recorder_set_type_record(1, 40)",
  };
  // The sounders come first, the display's settings after them, each once;
  // the scheme after the theme variant, whose change picks a scheme of its
  // own that the profile's must replace.
  const auto is_display = [&](const std::string& e) {
    return std::find(display.begin(), display.end(), e) != display.end();
  };
  for (const bool with_panel_position : {true, false}) {
    apply_profile_settings(distinct_record(), with_panel_position, to);
    const strings events = m_recorder->take();
    const auto first_display = std::find_if(events.begin(), events.end(), is_display);
    ASSERT_NE(first_display, events.end());
    EXPECT_TRUE(std::all_of(first_display, events.end(), is_display)) << "the sounders come first";
    EXPECT_TRUE(std::find(events.begin(), events.end(), "external_sync_enable(1)") < first_display);
    strings expected = display;
    if (!with_panel_position)
      std::erase(expected, "ctrlpanel_pos(0, 0)");
    EXPECT_EQ(sorted(strings(first_display, events.end())), sorted(expected)) << with_panel_position;
    EXPECT_LT(std::find(events.begin(), events.end(), "chg_theme(2, 1)"),
              std::find(events.begin(), events.end(), "set_palette(black_theme)"));
  }
}

TEST_F(profile_apply, own_record_is_applied_as_it_was_when_the_apply_began) {
  // The application's theme handler rewrites the palette of its own record
  // (the palette of the new light variant) before the palette is applied.
  struct s_theme_handler {
    s_profile_settings& settings;
    void on_theme(unsigned char, bool) { settings.view.palette = "blue_dusk_theme"; }
  } app{m_settings};
  m_ctrl.s_chg_theme_dlgt.add(new tpl_s_methode_delegate_object(&app, &s_theme_handler::on_theme));
  m_settings.view.palette = "blue_theme";

  apply_profile_settings(m_settings, false, {&m_mgr, nullptr, &m_snd, &m_ctrl});
  EXPECT_EQ(m_recorder->take_matching("set_palette"), (strings{"set_palette(blue_theme)"}));
  m_ctrl.s_chg_theme_dlgt.clear();
}

TEST_F(profile_apply, current_profile_loaded_from_the_store) {
  s_fake_store store;
  const s_profile_targets to{&m_mgr, nullptr, &m_snd, &m_ctrl};
  s_profile_settings current;
  current.view.palette = "current_theme";

  // A readable blob is applied.
  store.blob = write_profile_blob(distinct_record());
  load_current_profile(&store, L"/p/profile.dat", current, to);
  EXPECT_EQ(store.loaded_path, L"/p/profile.dat");
  EXPECT_EQ(m_recorder->take_matching("set_palette"), (strings{"set_palette(black_theme)"}));

  // The store cannot load it: the current record is applied. A file that
  // is not there yet is nothing wrong.
  for (const uint32_t code : {fourcc("HPFF"), fourcc("PFCO")}) {
    s_log_capture log;
    store.code = code;
    load_current_profile(&store, L"/p/profile.dat", current, to);
    if (code == fourcc("PFCO"))
      EXPECT_EQ(log.count_lines("| INFO  |\tNo current profile yet: '/p/profile.dat'"), 1u) << log.text();
    else
      EXPECT_EQ(log.count_lines("|-ERROR-|\tCannot load current profile: error 'H','P','F','F'"), 1u)
          << log.text();
    EXPECT_EQ(m_recorder->take_matching("set_palette"), (strings{"set_palette(current_theme)"}));
  }

  // Another version: logged, nothing applied.
  m_journal.take();
  {
    s_log_capture log;
    store.code = 0;
    store.blob[0] = 3;
    load_current_profile(&store, L"/p/profile.dat", current, to);
    EXPECT_EQ(log.count_lines("|-ERROR-|\tCannot load current profile: error serialization"), 1u)
        << log.text();
    EXPECT_TRUE(m_recorder->take().empty());
    EXPECT_TRUE(m_journal.take().empty());
  }

  load_current_profile(nullptr, L"/p/profile.dat", current, to);
  EXPECT_TRUE(m_recorder->take().empty());
}

TEST(current_profile, saved_blob_and_store_errors) {
  s_fake_store store;
  const s_profile_settings record = distinct_record();
  save_current_profile(&store, L"/p/Profiles/night.dat", L"secret", record);
  EXPECT_EQ(store.saved, write_profile_blob(record));
  EXPECT_EQ(store.saved_path, L"/p/Profiles/night.dat");
  EXPECT_EQ(store.saved_password, L"secret");

  s_log_capture log;
  store.code = fourcc("PPNC");
  save_current_profile(&store, L"/p/Profiles/night.dat", L"wrong", record);
  EXPECT_EQ(log.count_lines("|-ERROR-|\tCannot save current profile: error 'P','P','N','C'"), 1u)
      << log.text();
  EXPECT_EQ(log.count("secret") + log.count("wrong"), 0u) << "no password in the log";

  EXPECT_EQ(format_result_code(fourcc("HPFF")), L"'H','P','F','F'");
}

TEST(current_profile, hiding_the_data_blocks) {
  s_gui::s_gui_sounder_delegates snd;
  s_gui::s_gui_ctrl_delegates ctrl;
  s_hub_recorder events(snd, ctrl);
  hide_data_blocks(ctrl);
  EXPECT_EQ(events.take(), (strings{"view_nav_blocks(0000)", "view_snd_blocks(0)"}));
}
