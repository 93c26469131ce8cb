// The manager's sounders: installation, configuration reports, work mode and
// the shared helpers of the setting handlers.
#include "viewshell/core/s_echosounder_mgr.h"
#include "viewshell/core/app_folders.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <utility>

#include "platform/paths.h"
#include "shared/i_device.h"
#include "shared/i_unitmaster.h"
#include "shared/packet_types.h"
#include "shared/s_logger.h"
#include "viewshell/core/sounder_param_blocks.h"

namespace s_core {

using s_devices::i_device;

s_echosounder_mgr::s_echosounder_mgr(const wchar_t* module_folder, s_profile_settings* settings)
    : m_settings(settings), m_module_folder(module_folder ? module_folder : L"") {
  // Neither list grows past max_sounders.
  m_installed.reserve(max_sounders);
  m_replayed.reserve(max_sounders);
}

s_echosounder_mgr::~s_echosounder_mgr() {
  done();
}

void s_echosounder_mgr::init(s_devices::i_unitmaster* unitmaster, redraw_request redraw_root,
                             std::unique_ptr<s_platform::i_sound_player> sound, hand_over to_ui) {
  // Alarm files live in an Alarm folder under the root folder derived from the module folder.
  const std::wstring folder = s_platform::join_path(s_app::root_folder_of(m_module_folder), L"Alarm\\");
  // When no sound player is given, the platform's own is created.
  auto player =
      std::make_shared<s_alarm_player>(folder, sound ? std::move(sound) : s_platform::create_sound_player());
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_redraw_root = std::move(redraw_root);
    m_to_ui = std::move(to_ui);
    m_alarm_folder = folder;
    // The swap installs the new player and leaves the previous one, if any, in `player`.
    player.swap(m_alarm_player);
  }
  // A player of an earlier init goes outside the lock: it silences its sound.
  player.reset();
  if (!unitmaster)
    return;
  unitmaster->enum_devices(L"KTRBn", this, 0);
  unitmaster->enum_devices(L"PLAYER", this, 0);
}

void s_echosounder_mgr::on_device(const wchar_t* type_id, const wchar_t* device_id, i_device* device,
                                  int mode) {
  if (!type_id || !device)
    return;
  if (std::wcscmp(type_id, L"KTRBn") == 0) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      // The count is checked here so a full list skips the config query. It is checked again under
      // the lock because the query runs unlocked and another call may fill the last slot
      // meanwhile.
      if (m_installed.size() >= max_sounders)
        return;
    }
    s_sounder_entry entry;
    s_variant answer;
    // When the query fails or gives no record of the expected size, the entry keeps a default
    // config.
    if (device->get_param(L"config", &answer)) {
      // The device lends its own record: copied field by field, never as bytes.
      if (const void* record = answer.blob(uint32_t(sizeof(s_data::s_cfg_sounder_struct))))
        entry.config = *static_cast<const s_data::s_cfg_sounder_struct*>(record);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_installed.size() >= max_sounders)
      return;
    // The reference is taken only once the slot is sure; done releases it.
    device->add_ref();
    entry.device = device;
    m_installed.push_back(std::move(entry));
  } else if (std::wcscmp(type_id, L"PLAYER") == 0) {
    // The new player is referenced before the old one is released outside the lock, so handing
    // over the same device again keeps it alive.
    device->add_ref();
    i_device* previous;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      previous = std::exchange(m_player, device);
    }
    safe_release(previous);
  }
}

void s_echosounder_mgr::connect_delegates(s_gui::s_gui_sounder_delegates* bundle) {
  if (!bundle)
    return;
  // Connect hooks the delegates before publishing the bundle, and disconnect clears the bundle
  // before unhooking. The fire_ methods read m_bundle under the lock, so they see no bundle while
  // its hooks are off.
  hook_delegates(*bundle, true);
  std::lock_guard<std::mutex> lock(m_lock);
  m_bundle = bundle;
}

void s_echosounder_mgr::disconnect_delegates(s_gui::s_gui_sounder_delegates* bundle) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_bundle = nullptr;
  }
  if (bundle)
    hook_delegates(*bundle, false);
}

s_sounder_entry* s_echosounder_mgr::find_locked(std::vector<s_sounder_entry>& list,
                                                const wchar_t* device_id) {
  // A null id matches an entry whose source_id is empty.
  const std::wstring_view id = device_id ? device_id : L"";
  for (auto& entry : list)
    if (entry.config.source_id == id)
      return &entry;
  return nullptr;
}

void s_echosounder_mgr::on_packet(s_proto::i_packet* packet) {
  if (!packet || packet->get_type() != s_proto::packet_type::cfs1.code)
    return;
  const auto* report = static_cast<const s_data::s_cfg_sounder_struct*>(packet->get_data());
  if (!report)
    return;

  s_data::s_cfg_sounder_struct config;
  s_state_note note;
  i_device* device = nullptr;
  uint8_t enabled = 0;
  bool ping = false;
  bool replayed = false;
  bool back = false;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // While a recording plays, reports fill the replayed list and never the installed one.
    if (is_player_locked()) {
      s_sounder_entry* entry = find_locked(m_replayed, report->source_id.c_str());
      if (!entry) {
        // A record file may name any number of sounders; the display shows four.
        if (m_replayed.size() >= max_sounders) {
          // The overflow line is written once per work mode, because set_work_mode clears the
          // flag.
          if (!m_replay_overflow_logged)
            s_logger::log_f(L"Too many sounders replayed: '%s' is not shown", L"", 0, s_logger::WARNING,
                            report->source_id.c_str());
          m_replay_overflow_logged = true;
          return;
        }
        // The entry is inserted where the installed order puts it; see replay_place_locked.
        entry = &*m_replayed.insert(replay_place_locked(report->source_id), s_sounder_entry{});
      }
      m_replay_liveness.heard(report->source_id);
      come_back_locked(*entry);
      entry->config = *report;
      config = entry->config;
      replayed = true;
    } else {
      if (s_sounder_entry* entry = find_locked(m_installed, report->source_id.c_str())) {
        entry->config = *report;
        back = come_back_locked(*entry);
        entry->online = 1;
        config = entry->config;
        note = note_locked(*entry);
        device = entry->device;
        enabled = entry->enabled_bits;
        ping = m_ping_enabled;
      }
      // In live mode every configuration report restarts the liveness counters, whether or not its
      // sounder is installed.
      restart_liveness_locked();
    }
  }

  if (replayed) {
    // Replayed reports fire with is_new 1, and nothing is sent to any device.
    on_ui([this, config] { fire_installed(config, true, 1); });
    return;
  }
  // A report from a sounder that is not installed changes nothing further.
  if (!device)
    return;
  if (back)
    log_back(config);
  // The transceiver may have restarted: it gets the channels and the ping
  // state again, then the ping period for them.
  for (const uint32_t ch : {1u, 0u})
    set_block_param<e_sounder_param::enable_frequency>(
        device, channel_byte_block(ch, (enabled & (ch == 1 ? hf_bit : lf_bit)) ? 1 : 0));
  // The ping state follows the channel enables, and both use the values captured under the lock.
  s_variant value;
  value.set_uchar(ping ? 1 : 0);
  device->set_param(param_name(e_sounder_param::enable_ping), &value);
  // store_pingrate queries the devices and records the result before the UI hears of it.
  const int32_t period = store_pingrate();
  // The ticket taken in note_locked lets fire_noted drop this note if a later one was already
  // fired.
  on_ui([this, period, note] {
    fire_range_pingrate(period);
    fire_noted(note);
  });
}

std::vector<s_sounder_entry>::iterator s_echosounder_mgr::replay_place_locked(const std::wstring& id) {
  // A source's rank is its installed index, or the installed count for a source that is not
  // installed.
  const auto rank = [this](const std::wstring& source) {
    for (size_t i = 0; i < m_installed.size(); ++i)
      if (m_installed[i].config.source_id == source)
        return i;
    return m_installed.size();
  };
  const size_t own = rank(id);
  // The new entry goes before the first replayed entry of higher rank. With A and B installed and
  // [B, X] replayed, A lands before B, and a new unknown Y lands after X.
  return std::find_if(m_replayed.begin(), m_replayed.end(),
                      [&](const s_sounder_entry& e) { return rank(e.config.source_id) > own; });
}

bool s_echosounder_mgr::come_back_locked(s_sounder_entry& entry) {
  // Returns whether the entry was lost, so the caller logs its return only once.
  const bool was_lost = entry.lost;
  entry.lost = false;
  entry.online = 1;
  return was_lost;
}

void s_echosounder_mgr::log_back(const s_data::s_cfg_sounder_struct& config) {
  s_logger::log_f(L"Transceiver '%s' (sn %d) is back", L"", 0, s_logger::INFO, config.source_id.c_str(),
                  int(config.serial_number));
}

void s_echosounder_mgr::on_ui(std::function<void()> work) {
  hand_over to_ui;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    to_ui = m_to_ui;
  }
  // Without a hand-over the work runs on the calling thread. The hand-over function is copied
  // under the lock and called outside it.
  if (to_ui)
    to_ui(std::move(work));
  else
    work();
}

void s_echosounder_mgr::fire_installed(const s_data::s_cfg_sounder_struct& config, bool online,
                                       uint8_t is_new) {
  s_gui::s_gui_sounder_delegates* bundle;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    bundle = m_bundle;
  }
  if (bundle)
    bundle->s_snd_installed_dlgt.invoke(config, online, is_new);
}

s_echosounder_mgr::s_state_note s_echosounder_mgr::note_locked(s_sounder_entry& entry) {
  // Each note takes the next ticket of its entry.
  return {entry.config, entry.online != 0, ++entry.handed};
}

void s_echosounder_mgr::fire_noted(const s_state_note& note) {
  s_gui::s_gui_sounder_delegates* bundle;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    const bool replayed = note.replayed;
    if (s_sounder_entry* entry =
            find_locked(replayed ? m_replayed : m_installed, note.config.source_id.c_str())) {
      // Notes older than the last one fired are dropped: with fired at 7, ticket 6 gives -1.
      if (int32_t(note.ticket - entry->fired) < 0)
        return;
      entry->fired = note.ticket;
    } else if (replayed) {
      return; // a recording left since
    }
    // A note for an installed sounder whose entry is gone still reaches the bundle.
    bundle = m_bundle;
  }
  if (bundle)
    bundle->s_snd_installed_dlgt.invoke(note.config, note.online, note.replayed ? 1 : 0);
}

void s_echosounder_mgr::fire_range_pingrate(int32_t period) {
  s_gui::s_gui_sounder_delegates* bundle;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    bundle = m_bundle;
  }
  if (bundle)
    bundle->s_set_range_pingrate_dlgt.invoke(period);
}

// Liveness restarts from zero for each installed sounder, and a counter reset is flagged as
// pending.
void s_echosounder_mgr::restart_liveness_locked() {
  m_stopped = false;
  m_counter_reset_pending = true;
  for (auto& entry : m_installed) {
    entry.update_counter = 0;
    entry.lines_since_check = 0;
  }
}

void s_echosounder_mgr::restart_liveness() {
  std::lock_guard<std::mutex> lock(m_lock);
  restart_liveness_locked();
}

void s_echosounder_mgr::stop_liveness() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_stopped = true;
}

void s_echosounder_mgr::set_work_mode(uint32_t mode) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_work_mode = mode;
  // Any mode change forgets the replayed sounders and their liveness; only live mode restarts the
  // installed sounders' liveness.
  m_replayed.clear();
  m_replay_liveness.clear();
  m_replay_overflow_logged = false;
  if (mode == work_mode_live)
    restart_liveness_locked();
  else
    m_stopped = true;
}

std::wstring s_echosounder_mgr::get_alarm_folder() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_alarm_folder;
}

uint32_t s_echosounder_mgr::get_work_mode() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_work_mode;
}

size_t s_echosounder_mgr::get_installed_count() const {
  std::lock_guard<std::mutex> lock(m_lock);
  // While a recording plays, the replayed sounders are the ones counted.
  return is_player_locked() ? m_replayed.size() : m_installed.size();
}

// Reads the replayed list while playing and the installed one otherwise. An index past its end
// throws, and the entry is returned by value.
s_sounder_entry s_echosounder_mgr::get_installed_sounder(size_t index) const {
  std::lock_guard<std::mutex> lock(m_lock);
  const auto& list = is_player_locked() ? m_replayed : m_installed;
  if (index >= list.size())
    throw s_echosounder_mgr_exeption("illegal index installed sounder");
  return list[index];
}

i_device* s_echosounder_mgr::get_player_device() const {
  std::lock_guard<std::mutex> lock(m_lock);
  // The caller gets its own reference to release.
  if (m_player)
    m_player->add_ref();
  return m_player;
}

void s_echosounder_mgr::done() {
  std::vector<s_sounder_entry> installed;
  i_device* player;
  std::shared_ptr<s_alarm_player> alarms;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Swapping everything out under the lock leaves the manager empty. A second call, such as the
    // one from the destructor after done, then finds nothing to release.
    m_stopped = true;
    installed.swap(m_installed);
    m_replayed.clear();
    player = std::exchange(m_player, nullptr);
    alarms.swap(m_alarm_player);
  }
  // Outside the lock: a last release may take the device's own locks, and
  // the alarm player silences its sound as it goes.
  for (auto& entry : installed)
    safe_release(entry.device);
  safe_release(player);
  alarms.reset();
}

void s_echosounder_mgr::set_local_control(bool on, bool can_connect) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_local_control = on;
    m_can_connect = can_connect;
  }
  // The permission goes to every installed device, in player mode too, outside the lock.
  for (i_device* device : installed_devices(false)) {
    s_variant value;
    value.set_bool(can_connect);
    device->set_param(L"set_can_connect", &value);
  }
}

bool s_echosounder_mgr::get_local_control() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_local_control;
}

bool s_echosounder_mgr::get_can_connect() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_can_connect;
}

bool s_echosounder_mgr::is_ping_enabled() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_ping_enabled;
}

bool s_echosounder_mgr::is_sound_alarm_enabled() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_sound_alarm_enabled;
}

s_profile_settings s_echosounder_mgr::copy_settings(const s_profile_settings& record) const {
  // Copying under the lock keeps the manager's own writes out of the middle of the copy.
  std::lock_guard<std::mutex> lock(m_lock);
  return record;
}

std::vector<i_device*> s_echosounder_mgr::installed_devices(bool live_only) const {
  std::vector<i_device*> devices;
  std::lock_guard<std::mutex> lock(m_lock);
  // In player mode, a live-only request gets no devices.
  if (live_only && is_player_locked())
    return devices;
  for (const auto& entry : m_installed)
    devices.push_back(entry.device);
  return devices;
}

s_devices::i_device* s_echosounder_mgr::store_channel(channel ch,
                                                      const std::function<void(s_channel_records&)>& store) {
  if (!ch)
    return nullptr;
  std::lock_guard<std::mutex> lock(m_lock);
  if (is_player_locked())
    return nullptr;
  for (size_t i = 0; i < m_installed.size(); ++i) {
    s_sounder_entry& entry = m_installed[i];
    if (entry.config.source_id != std::wstring_view(ch->get_device_id() ? ch->get_device_id() : L""))
      continue;
    // Settings slot i belongs to the i-th installed sounder.
    s_sounder_profile& sounder = m_settings->sounders[i];
    // Channel 1 is the HF channel, and any other value stores into LF.
    const bool hf = ch->get_channel() == 1;
    s_channel_records records{sounder, hf ? sounder.hf : sounder.lf, hf, entry};
    // The callback runs under m_lock, so it must not call methods that take that lock.
    store(records);
    return entry.device;
  }
  return nullptr;
}

void s_echosounder_mgr::send_cmd_after(i_device* device, bool took) {
  if (!took)
    return;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // While a profile is applied, settings are set without their cmd.
    if (m_applying_profile)
      return;
  }
  device->set_param(L"cmd", nullptr);
}

void s_echosounder_mgr::send_setting_to_all(const wchar_t* name, s_variant& value) {
  std::vector<i_device*> accepted;
  // Only devices that accepted the setting get the cmd that follows.
  for (i_device* device : installed_devices(false))
    if (device->set_param(name, &value))
      accepted.push_back(device);
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_applying_profile)
      return;
  }
  for (i_device* device : accepted)
    device->set_param(L"cmd", nullptr);
}

void s_echosounder_mgr::update_pingrate() {
  fire_range_pingrate(store_pingrate());
}

int32_t s_echosounder_mgr::store_pingrate() {
  std::vector<i_device*> asked;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Only sounders with a channel enabled are asked, and the queries run outside the lock.
    for (const auto& entry : m_installed)
      if (entry.enabled_bits != 0)
        asked.push_back(entry.device);
  }
  std::optional<int32_t> largest;
  for (i_device* device : asked) {
    s_variant answer;
    if (device->get_param(L"min_pingrate", &answer) && answer.kind == var_int)
      largest = largest ? std::max(*largest, answer.value.i) : answer.value.i;
  }
  // The largest int answer wins, so 120 and 150 give 150; with no answer the period is 0.
  const int32_t period = largest.value_or(0);
  std::lock_guard<std::mutex> lock(m_lock);
  m_settings->range_pingrate = period;
  return period;
}

void s_echosounder_mgr::send_forced_pingrate() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_applying_profile) {
      // During a profile apply, the send is only marked as due.
      m_forced_pingrate_due = true;
      return;
    }
  }
  send_forced_pingrate_now();
}

void s_echosounder_mgr::send_forced_pingrate_now() {
  int64_t sum;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The sum is taken in 64 bits: a range of 300 plus a delta of 50 sends 350.
    sum = int64_t(m_settings->range_pingrate) + m_settings->dlt_pingrate;
  }
  auto block = word_block(uint32_t(sum));
  // The block must be exactly the size the parameter table gives forced_pingrate.
  static_assert(sounder_param(e_sounder_param::forced_pingrate).size == sizeof block);
  s_variant value;
  value.set_blob_ref(block.data(), uint32_t(block.size()));
  send_setting_to_all(param_name(e_sounder_param::forced_pingrate), value);
}

void s_echosounder_mgr::request_redraw() {
  redraw_request redraw;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The redraw request is copied under the lock and called outside it.
    redraw = m_redraw_root;
  }
  if (redraw)
    redraw();
}

} // namespace s_core
