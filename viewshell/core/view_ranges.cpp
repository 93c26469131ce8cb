/*
 * Fills the range and shift fields of installed channel and trawl views that a profile leaves at
 * defaults. Values are copied from the first set view of a matching kind in a model profile, or
 * else taken as a fixed window from the depth table. The one-argument form copies the record first
 * and uses that copy as the model, so a view filled here never serves as a model for the next one.
 */
#include "viewshell/core/view_ranges.h"

#include "panelset/echogram/freq_panel_scales.h"

namespace s_core {
namespace {

// The index of a window of the views' depth table.
constexpr uint8_t range_of(double metres) {
  // Searched at compile time; a depth missing from the table gives 0, which the static_assert
  // below rejects for the 100 m and 20 m windows.
  for (int i = 0; i < s_gui::depth_range_count; ++i)
    if (s_gui::depth_ranges[i] == metres)
      return uint8_t(i);
  return 0;
}
constexpr uint8_t sounder_range = range_of(100);
constexpr uint8_t trawl_up_range = range_of(100);
constexpr uint8_t trawl_down_range = range_of(20);
static_assert(sounder_range != 0 && trawl_down_range != 0);

// Copies only the range and shift fields, so every other field of the unset record stays at its
// defaults.
void take_ranges(s_channel_profile& to, const s_channel_profile& from) {
  to.shift_byte = from.shift_byte;
  to.shift = from.shift;
  to.shift_byte_ext = from.shift_byte_ext;
  to.shift_ext = from.shift_ext;
}

void take_ranges(s_trawl_profile& to, const s_trawl_profile& from) {
  to.shift_byte_up = from.shift_byte_up;
  to.shift_up = from.shift_up;
  to.shift_byte_down = from.shift_byte_down;
  to.shift_down = from.shift_down;
  to.shift_byte_ext = from.shift_byte_ext;
  to.shift_ext = from.shift_ext;
}

} // namespace

bool is_unset(const s_channel_profile& record) {
  return record == s_channel_profile{};
}

bool is_unset(const s_trawl_profile& record) {
  return record == s_trawl_profile{};
}

void fill_missing_ranges(s_profile_settings& record, const std::vector<s_sounder_kinds>& installed) {
  // Looked up in the record as it came: a view filled here is no model for
  // the next one.
  const s_profile_settings held = record;
  fill_missing_ranges(record, installed, held);
}

void fill_missing_ranges(s_profile_settings& record, const std::vector<s_sounder_kinds>& installed,
                         const s_profile_settings& held) {
  const auto sounder_model = [&](bool hf) -> const s_channel_profile* {
    // The first pass looks for the same kind (HF for HF), the second for the other, so an LF
    // channel with no set LF record anywhere takes an HF one.
    for (bool same : {true, false})
      for (const s_sounder_profile& s : held.sounders) {
        const s_channel_profile& c = (hf == same) ? s.hf : s.lf;
        if (!is_unset(c))
          return &c;
      }
    return nullptr;
  };
  const auto trawl_model = [&]() -> const s_trawl_profile* {
    for (const s_sounder_profile& s : held.sounders)
      if (!is_unset(s.trawl))
        return &s.trawl;
    return nullptr;
  };
  // Sounders installed beyond profile_sounders have no record and are left alone.
  for (size_t i = 0; i < installed.size() && i < size_t(profile_sounders); ++i) {
    s_sounder_profile& s = record.sounders[i];
    for (bool hf : {true, false}) {
      s_channel_profile& channel = hf ? s.hf : s.lf;
      // A low channel that is a trawl channel gets a trawl record below instead of a sounder
      // channel record.
      const bool present = hf ? installed[i].hf : installed[i].lf && !installed[i].trawl;
      if (!present || !is_unset(channel))
        continue;
      if (const s_channel_profile* model = sounder_model(hf))
        take_ranges(channel, *model);
      else
        channel.shift_byte = sounder_range;
    }
    if (installed[i].lf && installed[i].trawl && is_unset(s.trawl)) {
      if (const s_trawl_profile* model = trawl_model()) {
        take_ranges(s.trawl, *model);
      } else {
        s.trawl.shift_byte_up = trawl_up_range;
        s.trawl.shift_byte_down = trawl_down_range;
      }
    }
  }
}

} // namespace s_core
