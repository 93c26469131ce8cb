#pragma once
#include <cstdint>

// States of the transceiver controls and display modes shared by the panels,
// the settings dialogs, the application and the devices. The numbers are stored
// in profiles and sent to transceivers as bytes: never renumber them.

namespace s_core::s_sounder {

enum class e_power_state : std::int32_t { minimum = 0, normal = 1, maximum = 2 };

// Sounder TVG has an off state; trawl TVG (e_tvg_tr_state) starts at minimum.
enum class e_tvg_sd_state : std::int32_t { off = 0, minimum = 1, normal = 2, maximum = 3 };

enum class e_12db_state : std::int32_t { off = 0, on = 1 };

// Chirp.
enum class e_fm_state : std::int32_t { off = 0, on = 1 };

enum class e_trawl_mode : std::int32_t { upper = 0, lower = 1, upper_lower = 2 };

enum class e_gain_trawl_state : std::int32_t { minimum = 0, normal = 1, maximum = 2 };

enum class e_tvg_tr_state : std::int32_t { minimum = 0, normal = 1, maximum = 2 };

// Pulse filter of an echo view.
enum class e_snd_filter : std::int32_t { off = 0, minimum = 1, normal = 2, maximum = 3 };

// Drawing of the main echo view.
enum class e_mode_view_main : std::int32_t { none = 0, white_line = 1, bottom = 2, contour = 3 };

// Extended view: free depth window or locked to the bottom.
enum class e_mode_view_ext : std::int32_t { pelagic = 0, bottom = 1 };

// Bottom search.
enum class e_type_search : std::int32_t { adaptive = 0, by_level = 1 };

} // namespace s_core::s_sounder

namespace s_core::s_data {

// Alarm sound slots; each has its own sound file in the profile.
enum class e_alarm_files_idx : std::int32_t {
  depth_more = 0,
  depth_less = 1,
  danger_depth = 2,
  trawl_up = 3,
  trawl_down = 4,
  catch_sensor_1 = 5,
  catch_sensor_2 = 6,
  damaged_cable = 7,
};

// Number of slots: a slot number read from outside is valid below this.
inline constexpr std::int32_t alarm_files_count = 8;

} // namespace s_core::s_data

namespace s_core::s_gui {

// The recorder's file mode.
enum class e_type_record : std::int32_t { without_limit = 0, one_file = 1, auto_new_files = 2 };

} // namespace s_core::s_gui
