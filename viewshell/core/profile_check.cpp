/*
 * Puts out-of-range profile values back to their defaults. A default-constructed record of each
 * type supplies the fallbacks, and s_checker tests one field against an s_range, logging and
 * resetting it when it falls outside. The per-channel, per-trawl and record-wide functions run it
 * over every checked field. Each log line starts with a location string such as "sounder 2 LF ",
 * and the field name follows it.
 */
#include "viewshell/core/profile_check.h"

#include <array>
#include <string>

#include "shared/s_logger.h"
#include "shared/setting_ranges.h"

namespace s_core {
namespace {

// The set a value must be in: a closed interval, or the first `count`
// values of `only`.
struct s_range {
  int64_t low = 0;
  int64_t high = 0;
  std::array<int64_t, 5> only{};
  size_t count = 0;

  bool holds(int64_t v) const {
    // With no listed values the interval applies: {0, 15} holds 15 but not 16.
    if (count == 0)
      return v >= low && v <= high;
    // Only the first `count` entries are compared, so the zeros of an unused tail never let 0
    // through: {1, 3, 6} refuses both 2 and 0.
    for (size_t i = 0; i < count; ++i)
      if (v == only[i])
        return true;
    return false;
  }
};

// Checks the fields of one record against the defaults of its type.
class s_checker {
public:
  explicit s_checker(std::wstring where) : m_where(std::move(where)) {}

  template <class T> void operator()(const wchar_t* name, T& value, const T& fallback, const s_range& range) {
    // Every field type is widened to int64_t, so enums, flags and signed gains share one range
    // test.
    const auto v = static_cast<int64_t>(value);
    if (range.holds(v))
      return;
    s_logger::log_f(L"Profile value out of range: %s%s = %I64d, default %I64d used", L"", 0,
                    s_logger::WARNING, m_where.c_str(), name, v, static_cast<int64_t>(fallback));
    // Out of range, for example gain 20 against 0..15, gives one WARNING naming the place and the
    // field, and then the field takes the default of its type.
    value = fallback;
  }

private:
  std::wstring m_where;
};

const s_range gain_steps{0, 15};
const s_range palette_gains{-30, 30};
const s_range scale_steps{0, 0, {1, 3, 6}, 3};
const s_range two_states{0, 1};
const s_range three_states{0, 2};
const s_range four_states{0, 3};
const s_range alarm_depths{0, s_data::alarm_depth_max};
const s_range search_levels{s_data::search_level_min, s_data::search_level_max};
const s_range grid_line_counts{0, 0, {5, 10, 15}, 3};
// Fails the build if the shared table of grid line counts stops matching the values accepted here.
static_assert(std::size(s_data::grid_line_counts) == 3 && s_data::grid_line_counts[0] == 5 &&
              s_data::grid_line_counts[1] == 10 && s_data::grid_line_counts[2] == 15);

void check_channel(s_channel_profile& c, const std::wstring& where) {
  // A default-constructed channel gives each field's fallback.
  const s_channel_profile d;
  s_checker check(where);
  check(L"main view mode", c.view_mode_main, d.view_mode_main, four_states);
  check(L"extended view mode", c.view_mode_ext, d.view_mode_ext, two_states);
  check(L"extended view", c.ext_view, d.ext_view, three_states);
  check(L"ping filter", c.ping_filter, d.ping_filter, four_states);
  check(L"FM", c.fm, d.fm, two_states);
  check(L"power", c.power, d.power, three_states);
  check(L"TVG", c.tvg, d.tvg, four_states);
  check(L"+12 dB", c.add_12db, d.add_12db, two_states);
  check(L"depth alarm", c.depth_alarm, d.depth_alarm, alarm_depths);
  check(L"danger depth alarm", c.danger_depth_alarm, d.danger_depth_alarm, alarm_depths);
  check(L"scale step", c.scale_db, d.scale_db, scale_steps);
  check(L"gain", c.gain, d.gain, gain_steps);
  check(L"bottom search type", c.search_type, d.search_type, two_states);
  check(L"bottom search level", c.search_level, d.search_level, search_levels);
  check(L"depth output channel", c.depth_out_channel, d.depth_out_channel, two_states);
  check(L"palette shift", c.palette_gain, d.palette_gain, palette_gains);
  check(L"extended view's palette shift", c.palette_gain_ext, d.palette_gain_ext, palette_gains);
}

void check_trawl(s_trawl_profile& t, const std::wstring& where) {
  const s_trawl_profile d;
  s_checker check(where);
  check(L"main view mode", t.view_mode_main, d.view_mode_main, four_states);
  check(L"extended view mode", t.view_mode_ext, d.view_mode_ext, two_states);
  // The trawl layout accepts seven values, 0 to 6.
  check(L"layout", t.ext_view, d.ext_view, s_range{0, 6});
  check(L"ping filter", t.ping_filter, d.ping_filter, four_states);
  check(L"TVG up", t.tvg_up, d.tvg_up, three_states);
  check(L"TVG down", t.tvg_down, d.tvg_down, three_states);
  check(L"gain up", t.gain_up, d.gain_up, three_states);
  check(L"gain down", t.gain_down, d.gain_down, three_states);
  check(L"+12 dB", t.add_12db, d.add_12db, two_states);
  check(L"depth alarm up", t.depth_alarm_up, d.depth_alarm_up, alarm_depths);
  check(L"depth alarm down", t.depth_alarm_down, d.depth_alarm_down, alarm_depths);
  // The page keeps the upper limit a metre above the lower one at least.
  if (t.depth_alarm_up >= t.depth_alarm_down) {
    s_logger::log_f(
        L"Profile values out of range: %sdepth alarm up %d not above depth alarm down %d, defaults %d "
        L"and %d used",
        L"", 0, s_logger::WARNING, where.c_str(), t.depth_alarm_up, t.depth_alarm_down, d.depth_alarm_up,
        d.depth_alarm_down);
    // Both limits go back to their defaults together, even when only one of them is out of order.
    // Each was already range-checked alone above, so up 40 with down 30 passes those checks and
    // fails only here.
    t.depth_alarm_up = d.depth_alarm_up;
    t.depth_alarm_down = d.depth_alarm_down;
  }
  check(L"trawl mode", t.trawl_mode, d.trawl_mode, three_states);
  check(L"scale step", t.scale_db, d.scale_db, scale_steps);
  check(L"gain", t.gain, d.gain, gain_steps);
  check(L"bottom search type", t.search_type, d.search_type, two_states);
  check(L"bottom search level", t.search_level, d.search_level, search_levels);
  check(L"depth output channel", t.depth_out_channel, d.depth_out_channel, two_states);
  check(L"palette shift", t.palette_gain, d.palette_gain, palette_gains);
  check(L"extended view's palette shift", t.palette_gain_ext, d.palette_gain_ext, palette_gains);
}

} // namespace

void check_profile_settings(s_profile_settings& record) {
  for (int i = 0; i < profile_sounders; ++i) {
    // Numbered from 1 in the log, so index 0 appears as "sounder 1". The trailing space in each
    // prefix separates it from the field name.
    const std::wstring sounder = L"sounder " + std::to_wstring(i + 1);
    check_channel(record.sounders[i].hf, sounder + L" HF ");
    check_channel(record.sounders[i].lf, sounder + L" LF ");
    check_trawl(record.sounders[i].trawl, sounder + L" trawl ");
  }

  // Defaults for the record-wide fields come from a fresh record, and their log lines carry no
  // location prefix.
  const s_profile_settings d;
  s_checker check(L"");
  // The transceiver page's slider; the sum with the range period travels in
  // 15 bits.
  check(L"ping period delta", record.dlt_pingrate, d.dlt_pingrate, s_range{0, 900});
  // The range ping period may reach 0x7FFF, the largest 15-bit value.
  check(L"range ping period", record.range_pingrate, d.range_pingrate, s_range{0, 0x7FFF});
  // A sound velocity outside 1400..1550, such as 1600, falls back to the default.
  check(L"sound velocity", record.velocity, d.velocity, s_range{1400, 1550});
  check(L"external synchronisation", record.external_sync, d.external_sync, two_states);

  s_view_profile& v = record.view;
  check(L"control-strip side", v.ctrl_panel_side, d.view.ctrl_panel_side, two_states);
  check(L"theme variant", v.theme_variant, d.view.theme_variant, four_states);
  // Scroll speed accepts only the powers of two from 1 to 16, so 3 is refused.
  check(L"scroll speed", v.scroll_speed, d.view.scroll_speed, s_range{0, 0, {1, 2, 4, 8, 16}, 5});
  check(L"grid line count", v.grid_lines, d.view.grid_lines, grid_line_counts);

  s_record_play_profile& r = record.record_play;
  check(L"player speed", r.player_speed, d.record_play.player_speed, s_range{20, 500});
  // Record file size is accepted from 5 to 100 inclusive.
  check(L"record file size", r.record_file_size, d.record_play.record_file_size, s_range{5, 100});
  check(L"record type", r.record_type, d.record_play.record_type, three_states);
  check(L"navigation recording", r.record_nav, d.record_play.record_nav, three_states);
}

} // namespace s_core
