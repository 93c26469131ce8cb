// The manager's periodic duties: when the echograms are redrawn, which
// sounders still deliver (liveness), and the alarm sounds.
#include <algorithm>
#include <optional>

#include "shared/s_logger.h"
#include "viewshell/core/s_echosounder_mgr.h"

namespace s_core {

// Redraw pacing.

void s_echosounder_mgr::on_history_packets(const s_gui::i_id_trn_channel* ch, std::uint64_t timestamp) {
  redraw_request redraw;
  int redraws = 0;
  std::optional<s_state_note> back;
  bool was_lost = false;
  std::vector<s_state_note> replayed;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (is_player_locked()) {
      redraw = count_redraw_locked();
      redraws = 1;
      if (ch && find_locked(m_replayed, ch->get_device_id()))
        replayed = replay_line_locked(ch->get_device_id(), timestamp);
    } else {
      s_sounder_entry* entry = ch ? find_locked(m_installed, ch->get_device_id()) : nullptr;
      if (!entry)
        return;
      // Lines from a sounder that was lost, or that no report brought online
      // (a client station's lines come from its sharing server): it is
      // online, and its panels are told.
      const bool was_online = entry->online != 0;
      was_lost = come_back_locked(*entry);
      if (!was_online)
        back = note_locked(*entry);
      if (entry->lines_since_check < UINT16_MAX)
        ++entry->lines_since_check;
      const uint8_t bit = ch->get_channel() == 1 ? hf_bit : lf_bit;
      // A second line before the other channels caught up: the first one
      // is drawn now rather than held back.
      if (entry->fresh_bits & bit) {
        redraw = count_redraw_locked();
        ++redraws;
      }
      entry->fresh_bits |= bit;
      if (lines_complete_locked()) {
        redraw = count_redraw_locked();
        ++redraws;
      }
    }
  }
  if (back) {
    if (was_lost)
      log_back(back->config);
    else
      s_logger::log_f(L"Transceiver '%s' (sn %d): echo lines arrive", L"", 0, s_logger::INFO,
                      back->config.source_id.c_str(), int(back->config.serial_number));
    on_ui([this, note = *back] { fire_noted(note); });
  }
  if (!replayed.empty())
    on_ui([this, replayed] {
      for (const auto& note : replayed)
        fire_noted(note);
    });
  for (int i = 0; i < redraws; ++i)
    redraw();
}

std::vector<s_echosounder_mgr::s_state_note> s_echosounder_mgr::replay_line_locked(const wchar_t* device_id,
                                                                                   uint64_t stamp) {
  std::vector<s_state_note> notes;
  for (const s_replay_liveness::s_change& change : m_replay_liveness.line(device_id, stamp))
    if (s_sounder_entry* entry = find_locked(m_replayed, change.id.c_str())) {
      entry->online = change.lost ? 0 : 1;
      entry->lost = change.lost;
      s_state_note note = note_locked(*entry);
      note.replayed = true;
      notes.push_back(note);
    }
  return notes;
}

void s_echosounder_mgr::update_screen() {
  redraw_request redraw;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    redraw = count_redraw_locked();
  }
  redraw();
}

s_echosounder_mgr::redraw_request s_echosounder_mgr::count_redraw_locked() {
  if (!m_redraw_root)
    throw s_echosounder_mgr_exeption("to early update screen");
  if (!is_player_locked())
    for (auto& entry : m_installed) {
      if (entry.fresh_bits != 0)
        ++entry.update_counter;
      entry.fresh_bits = 0;
    }
  return m_redraw_root;
}

// Lines of a channel that is switched off (its view hidden) keep their
// sounder alive but hold back no redraw.
bool s_echosounder_mgr::lines_complete_locked() const {
  for (const auto& entry : m_installed)
    if (entry.online && (entry.fresh_bits & entry.enabled_bits) != entry.enabled_bits)
      return false;
  return true;
}

// The housekeeping second.

void s_echosounder_mgr::tick(int32_t elapsed_ms) {
  elapsed_ms = std::max(elapsed_ms, 0);
  if (const auto player = alarm_player())
    player->tick(unsigned(elapsed_ms));

  std::optional<std::vector<s_liveness>> checked;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_stopped)
      return;
    m_countdown -= std::min(elapsed_ms, liveness_period_ms);
    if (m_countdown > 0)
      return;
    // A late pass ends one period, never several (a check counts the lines
    // since the last one), and the next keeps the clock's rhythm.
    m_countdown += liveness_period_ms;
    if (m_countdown <= 0)
      m_countdown = liveness_period_ms;
    if (m_counter_reset_pending) {
      // A restart: the counters may hold redraws from before it.
      m_counter_reset_pending = false;
    } else if (m_toggle) {
      m_toggle = false;
      return;
    } else {
      checked = check_liveness_locked();
      m_toggle = true;
    }
    for (auto& entry : m_installed) {
      entry.update_counter = 0;
      entry.lines_since_check = 0;
    }
  }
  if (checked)
    report_liveness(*checked);
}

std::vector<s_echosounder_mgr::s_liveness> s_echosounder_mgr::check_liveness_locked() {
  std::vector<s_liveness> checked;
  // Only a sounder that should deliver lines can miss them: one this station
  // pings, or, where the lines come from a sharing server (no local
  // control), one whose lines came. Whether its views are on screen does
  // not matter: a transceiver is never told to ping nothing, so one whose
  // channels are all switched off for the screen goes on sending lines.
  // Each is judged by its own lines: the redraws wait for every sounder, so
  // one that came back just before the check may have none counted yet.
  const bool expected = m_ping_enabled || !m_local_control;
  for (auto& entry : m_installed) {
    const bool lost = expected && entry.online && entry.lines_since_check == 0;
    if (lost) {
      entry.online = 0;
      entry.lost = true;
    }
    checked.push_back({lost ? note_locked(entry) : s_state_note{entry.config}, entry.update_counter, lost});
  }
  return checked;
}

void s_echosounder_mgr::report_liveness(const std::vector<s_liveness>& sounders) {
  s_logger::log_s(L"----------------", L"", 0, s_logger::DEBUG);
  std::vector<s_state_note> lost;
  for (const auto& sounder : sounders) {
    const s_data::s_cfg_sounder_struct& config = sounder.note.config;
    if (sounder.lost) {
      lost.push_back(sounder.note);
      s_logger::log_s(L"Lost device", L"", 0, s_logger::DEBUG);
      s_logger::log_f(L"Transceiver '%s' (sn %d) is lost: no echo lines since the last check", L"", 0,
                      s_logger::WARNING, config.source_id.c_str(), int(config.serial_number));
    }
    s_logger::log_f(L"sn:'%d' cnt:'%d'", L"", 0, s_logger::DEBUG, int(config.serial_number),
                    int(sounder.count));
  }
  if (!lost.empty())
    on_ui([this, lost] {
      for (const auto& note : lost)
        fire_noted(note);
    });
}

void s_echosounder_mgr::lose_all(const wchar_t* reason) {
  std::vector<s_state_note> lost;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (is_player_locked())
      return;
    for (auto& entry : m_installed)
      if (entry.online) {
        entry.online = 0;
        entry.lost = true;
        lost.push_back(note_locked(entry));
      }
  }
  for (const auto& note : lost)
    s_logger::log_f(L"Transceiver '%s' (sn %d) is lost: %s", L"", 0, s_logger::WARNING,
                    note.config.source_id.c_str(), int(note.config.serial_number), reason);
  if (!lost.empty())
    on_ui([this, lost] {
      for (const auto& note : lost)
        fire_noted(note);
    });
}

// Alarm sounds.

void s_echosounder_mgr::on_play_sound_alarm(channel ch, s_data::e_alarm_files_idx index) {
  std::optional<std::wstring> name;
  store_channel(ch, [&](s_channel_records& r) {
    if (!m_sound_alarm_enabled)
      return;
    if (const std::wstring* file = alarm_file_of(r, index))
      name = *file;
  });
  if (!name)
    return;
  if (const auto player = alarm_player())
    player->request(*name);
}

std::shared_ptr<s_alarm_player> s_echosounder_mgr::alarm_player() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_alarm_player;
}

} // namespace s_core
