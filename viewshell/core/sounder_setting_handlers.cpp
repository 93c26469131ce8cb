// The operator's settings: each handler stores the value in the settings
// record and, for a transceiver setting, passes it to the sounder device.
#include <cmath>
#include <tuple>

#include "shared/i_device.h"
#include "viewshell/core/s_echosounder_mgr.h"
#include "viewshell/core/sounder_param_blocks.h"

namespace s_core {

using s_devices::i_device;

namespace {

// This is the index the blocks carry: get_channel() gives 1 for the HF channel and 0 for LF, the
// same test on_history_packets uses to pick hf_bit.
uint32_t channel_index(const s_gui::i_id_trn_channel* ch) {
  return uint32_t(ch->get_channel());
}

} // namespace

// Walks the operator_actions list and hooks each action's event member of the bundle to its
// handler, or unhooks it when on is false. Because one list serves both directions, an action
// added there is detached exactly as it is attached.
void s_echosounder_mgr::hook_delegates(s_gui::s_gui_sounder_delegates& b, bool on) {
  std::apply(
      [&](auto... action) { (hook(b.*decltype(action)::event, this, decltype(action)::handler, on), ...); },
      operator_actions{});
}

// Settings of every sounder.

void s_echosounder_mgr::on_ping_enable(bool on) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // This flag is not part of the settings record. check_liveness_locked reads it to decide
    // whether installed sounders are expected to deliver lines.
    m_ping_enabled = on;
  }
  s_variant value;
  value.set_uchar(on ? 1 : 0);
  for (i_device* device : installed_devices(false))
    device->set_param(param_name(e_sounder_param::enable_ping), &value);
  update_pingrate();
}

void s_echosounder_mgr::on_external_sync_enable(unsigned char sync) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // In player mode nothing is stored or sent, because the replayed sounders take no settings.
    if (is_player_locked())
      return;
    m_settings->external_sync = sync;
  }
  s_variant value;
  value.set_uchar(sync);
  for (i_device* device : installed_devices(false))
    device->set_param(param_name(e_sounder_param::set_ext_synchro), &value);
}

void s_echosounder_mgr::on_set_dlt_pingrate(int delta) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (is_player_locked())
      return;
    // The two pingrate fields are stored separately. send_forced_pingrate then passes them on
    // together.
    m_settings->dlt_pingrate = delta;
  }
  send_forced_pingrate();
}

void s_echosounder_mgr::on_set_range_pingrate(int period) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (is_player_locked())
      return;
    m_settings->range_pingrate = period;
  }
  send_forced_pingrate();
}

void s_echosounder_mgr::on_set_velocity(double velocity) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (is_player_locked())
      return;
    // Truncated toward zero; a value that no 16 bits hold is not kept.
    const double whole = std::trunc(velocity);
    if (whole >= INT16_MIN && whole <= INT16_MAX)
      m_settings->velocity = int16_t(whole);
  }
  s_variant value;
  value.set_double(velocity);
  // The device gets the unrounded value. For 1499.9, the record keeps 1499 and the sounders
  // receive 1499.9. A value of 40000 is sent but not kept.
  send_setting_to_all(param_name(e_sounder_param::set_velocity), value);
}

void s_echosounder_mgr::on_sound_alarm_enable(bool on) {
  std::lock_guard<std::mutex> lock(m_lock);
  // Only on_play_sound_alarm reads this flag. It is not written to the settings record.
  m_sound_alarm_enabled = on;
}

// Channel switches, ranges and the trawl mode change the shortest ping
// period: the sounders are asked for it again.

void s_echosounder_mgr::on_frequency_enable(channel ch, bool on) {
  // store_channel runs the lambda on the channel's records and returns its device. When there is
  // no device, the handler stops and nothing is sent.
  i_device* device = store_channel(ch, [&](s_channel_records& r) {
    const uint8_t bit = r.hf ? hf_bit : lf_bit;
    // enabled_bits is the set of channels lines_complete_locked waits for. With HF and LF both
    // enabled, turning LF off leaves only hf_bit, so an HF line alone completes a redraw.
    r.entry.enabled_bits = on ? (r.entry.enabled_bits | bit) : (r.entry.enabled_bits & ~bit);
  });
  if (!device)
    return;
  set_block_param<e_sounder_param::enable_frequency>(device,
                                                     channel_byte_block(channel_index(ch), on ? 1 : 0));
  update_pingrate();
}

void s_echosounder_mgr::on_set_trawl_mode(channel ch, s_sounder::e_trawl_mode mode) {
  i_device* device = store_channel(ch, [&](s_channel_records& r) { r.sounder.trawl.trawl_mode = mode; });
  if (!device)
    return;
  // This block carries the mode alone, with no channel index.
  set_block_param<e_sounder_param::set_trawl_mode>(device, word_block(uint32_t(mode)));
  update_pingrate();
}

void s_echosounder_mgr::on_set_ranges_sounder(channel ch, unsigned short range) {
  // A sounder channel uses the trawl path with up false, which puts the 0 that range_block expects
  // in byte 4.
  on_set_ranges_trawl(ch, false, range);
}

void s_echosounder_mgr::on_set_ranges_trawl(channel ch, bool up, unsigned short range) {
  // The empty lambda stores nothing because ranges follow the views, not the profile; the call
  // serves only to find the device.
  i_device* device = store_channel(ch, [](s_channel_records&) {});
  if (!device)
    return;
  // The ping period is recomputed only when the device took the range. The redraw is requested
  // either way.
  if (set_block_param<e_sounder_param::set_ranges>(device, range_block(channel_index(ch), up, range)))
    update_pingrate();
  request_redraw();
}

// Settings of one channel, each followed by a settings frame.

void s_echosounder_mgr::on_set_tvg(channel ch, s_sounder::e_tvg_sd_state state) {
  i_device* device = store_channel(ch, [&](s_channel_records& r) { r.own.tvg = state; });
  if (!device)
    return;
  // The value is stored even if the device refuses the block; the result goes only to
  // send_cmd_after.
  send_cmd_after(device, set_block_param<e_sounder_param::set_tvg>(
                             device, channel_word_block(channel_index(ch), uint32_t(state))));
}

void s_echosounder_mgr::on_set_power(channel ch, s_sounder::e_power_state state) {
  i_device* device = store_channel(ch, [&](s_channel_records& r) { r.own.power = state; });
  if (!device)
    return;
  send_cmd_after(device, set_block_param<e_sounder_param::set_power>(
                             device, channel_word_block(channel_index(ch), uint32_t(state))));
}

void s_echosounder_mgr::on_set_fm(channel ch, s_sounder::e_fm_state state) {
  i_device* device = store_channel(ch, [&](s_channel_records& r) { r.own.fm = state; });
  if (!device)
    return;
  send_cmd_after(device, set_block_param<e_sounder_param::set_fm>(
                             device, channel_word_block(channel_index(ch), uint32_t(state))));
}

void s_echosounder_mgr::on_set_12db(channel ch, s_sounder::e_12db_state state) {
  i_device* device = store_channel(ch, [&](s_channel_records& r) {
    r.own.add_12db = state;
    // On the LF channel the trawl record gets the same value, so both LF records agree whichever
    // one a later profile apply uses.
    if (!r.hf)
      r.sounder.trawl.add_12db = state;
  });
  if (!device)
    return;
  send_cmd_after(device, set_block_param<e_sounder_param::set_add_12db>(
                             device, channel_byte_block(channel_index(ch), uint8_t(state))));
}

void s_echosounder_mgr::on_set_gain(channel ch, unsigned char gain, bool automatic) {
  i_device* device = store_channel(ch, [&](s_channel_records& r) {
    r.own.gain = gain;
    r.own.gain_auto = automatic;
    // Gain is mirrored into the trawl record in the same way as the 12 dB setting.
    if (!r.hf) {
      r.sounder.trawl.gain = gain;
      r.sounder.trawl.gain_auto = automatic;
    }
  });
  if (!device)
    return;
  // The transceiver knows no automatic gain: the display steps it.
  send_cmd_after(device, set_block_param<e_sounder_param::set_gain>(
                             device, channel_byte_block(channel_index(ch), gain)));
}

void s_echosounder_mgr::on_set_gain_trawl(channel ch, bool up, s_sounder::e_gain_trawl_state state) {
  // The up flag picks the field to store and also becomes byte 4 of the block: 1 for the upper
  // transducer, 0 for the lower.
  i_device* device = store_channel(
      ch, [&](s_channel_records& r) { (up ? r.sounder.trawl.gain_up : r.sounder.trawl.gain_down) = state; });
  if (!device)
    return;
  send_cmd_after(device, set_block_param<e_sounder_param::set_gain_trawl>(
                             device, trawl_word_block(channel_index(ch), up, uint32_t(state))));
}

void s_echosounder_mgr::on_set_tvg_trawl(channel ch, bool up, s_sounder::e_tvg_tr_state state) {
  // TVG follows the same up/down rule as the trawl gain.
  i_device* device = store_channel(
      ch, [&](s_channel_records& r) { (up ? r.sounder.trawl.tvg_up : r.sounder.trawl.tvg_down) = state; });
  if (!device)
    return;
  send_cmd_after(device, set_block_param<e_sounder_param::set_tvg_trawl>(
                             device, trawl_word_block(channel_index(ch), up, uint32_t(state))));
}

} // namespace s_core
