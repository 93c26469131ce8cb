/*
 * Compile-time checks that the enums profiles store are 32-bit and numbered 0, 1, 2 and on in the
 * listed order, that the alarm file count matches its indices, and that the view block structs
 * keep their field order and start with every flag false.
 */
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "shared/sounder_states.h"
#include "shared/view_blocks.h"

// Profiles store these numbers and transceivers receive them as bytes: the
// values and the 32-bit width are fixed. Everything here is checked at compile time:
// building the delegates test program is the test.

namespace {

using namespace s_core::s_sounder;
using s_core::s_data::e_alarm_files_idx;
using s_core::s_gui::e_type_record;

// True when the values, in the order given, are 0, 1, 2 and so on: {minimum, normal, maximum}
// passes only if minimum is 0, normal 1 and maximum 2. A gap, a repeat or a reordered enumerator
// returns false; an enum whose underlying type is not std::int32_t fails the inner static_assert,
// so the build stops rather than the call returning false.
template <class E> constexpr bool numbered(std::initializer_list<E> values) {
  static_assert(std::is_same_v<std::underlying_type_t<E>, std::int32_t>);
  // Post-increment compares each value with its index and moves on to the next index.
  std::int32_t expected = 0;
  for (E v : values)
    if (static_cast<std::int32_t>(v) != expected++)
      return false;
  return true;
}

// An enumerator inserted among or reordered within these lists breaks the build here.
static_assert(numbered({e_power_state::minimum, e_power_state::normal, e_power_state::maximum}));
static_assert(numbered({e_tvg_sd_state::off, e_tvg_sd_state::minimum, e_tvg_sd_state::normal,
                        e_tvg_sd_state::maximum}));
static_assert(numbered({e_12db_state::off, e_12db_state::on}));
static_assert(numbered({e_fm_state::off, e_fm_state::on}));
static_assert(numbered({e_trawl_mode::upper, e_trawl_mode::lower, e_trawl_mode::upper_lower}));
static_assert(numbered({e_gain_trawl_state::minimum, e_gain_trawl_state::normal,
                        e_gain_trawl_state::maximum}));
// Trawl TVG has no off state: its 0 is minimum, unlike the sounder's.
static_assert(numbered({e_tvg_tr_state::minimum, e_tvg_tr_state::normal, e_tvg_tr_state::maximum}));
static_assert(numbered({e_snd_filter::off, e_snd_filter::minimum, e_snd_filter::normal,
                        e_snd_filter::maximum}));
static_assert(numbered({e_mode_view_main::none, e_mode_view_main::white_line, e_mode_view_main::bottom,
                        e_mode_view_main::contour}));
static_assert(numbered({e_mode_view_ext::pelagic, e_mode_view_ext::bottom}));
static_assert(numbered({e_type_search::adaptive, e_type_search::by_level}));
static_assert(numbered({e_alarm_files_idx::depth_more, e_alarm_files_idx::depth_less,
                        e_alarm_files_idx::danger_depth, e_alarm_files_idx::trawl_up,
                        e_alarm_files_idx::trawl_down, e_alarm_files_idx::catch_sensor_1,
                        e_alarm_files_idx::catch_sensor_2, e_alarm_files_idx::damaged_cable}));
// Tied to the eight indices above: a new alarm file changes both this count and the list.
static_assert(s_core::s_data::alarm_files_count == 8);
static_assert(numbered({e_type_record::without_limit, e_type_record::one_file,
                        e_type_record::auto_new_files}));

// Designated initialisers must follow declaration order: these fix the block order.
constexpr s_core::s_nav_blocks_struct nav{.time = true, .coordinates = true, .speed = true, .heading = true};
constexpr s_core::s_snd_blocks_struct snd{.temperature = true};
constexpr s_core::s_trawl_blocks_struct trawl{.temperature = true, .depth = true, .catches = true};
constexpr s_core::s_trn_blocks_struct trn{
    .gain = true, .tvg = true, .filter = true, .velocity = true, .power = true, .alarm = true};
// Sensors 1 and 3 are set, at indices 0 and 2, which the check below reads.
constexpr s_core::s_catch_sensor_struct catches{.sensor = {true, false, true, false}};
// Reading each set flag makes the constants be evaluated, so a renamed or reordered field fails
// here.
static_assert(nav.heading && snd.temperature && trawl.catches && trn.alarm && catches.sensor[2]);

// Blocks start hidden.
static_assert(!s_core::s_nav_blocks_struct{}.time && !s_core::s_trn_blocks_struct{}.alarm &&
              !s_core::s_catch_sensor_struct{}.sensor[3]);

} // namespace
