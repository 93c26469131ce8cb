#pragma once
#include <vector>

#include "viewshell/core/s_profile_settings.h"

// Ranges for the views a profile does not hold.
namespace s_core {

// The channels an installed sounder has, by its index in the manager's list.
struct s_sounder_kinds {
  bool hf = false;
  bool lf = false;
  bool trawl = false; // the low channel is a trawl channel
};

// A channel record that nothing ever set: every field at the defaults of a
// fresh installation. A profile holds four sounders' records; the records of
// a sounder or a channel the installation did not have when it was saved
// are such records.
bool is_unset(const s_channel_profile& record);
bool is_unset(const s_trawl_profile& record);

// The views the record holds nothing for (an unset record of an installed
// channel: a transceiver added since the profile was saved, or a fresh
// installation) get the ranges of a view of the same kind that it does
// hold: the same channel of another sounder, else any sounder channel (a
// trawl channel: any trawl record); with none, a window that shows the
// bottom of the sea the display is made for: 100 m for a sounder and for a
// trawl looking up, 20 m below a trawl. Only the ranges and shifts change.
void fill_missing_ranges(s_profile_settings& record, const std::vector<s_sounder_kinds>& installed);
// The same, with the views to copy looked up in `models` rather than in the
// record itself (the record of the sounders a recording names, filled from
// the profile).
void fill_missing_ranges(s_profile_settings& record, const std::vector<s_sounder_kinds>& installed,
                         const s_profile_settings& models);

} // namespace s_core
