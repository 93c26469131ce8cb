// The core's lists: ports, transceivers, NMEA devices, and the ids it hands out.
#include <algorithm>

#include "rigtune/core/module_tables.h"
#include "rigtune/core/s_main_tuner.h"
#include "shared/i_link.h"
#include "shared/i_link_enumerator.h"
#include "shared/i_wirehub.h"
#include "shared/s_logger.h"

namespace s_core::s_rigtune {
using namespace s_logger;
namespace {

// This bounds the numeric suffix of generated ids, so they run from LINK1 to LINK999 and from DEV1
// to DEV999. Past that, generation fails.
constexpr int max_generated_id = 999;

// A port with no link, or whose link has no entry, gets an empty id, so such a port matches only
// an empty link id.
std::wstring link_id_of(const s_port_record& port) {
  const s_link_entry* entry = port.link ? port.link->get_entry() : nullptr;
  return entry ? entry->id : std::wstring();
}

} // namespace

// Every caller in this file notifies only after its locked block has closed, so listeners run
// without m_lock held.
void s_main_tuner::notify_port_observers() {
  m_port_observers.notify([](i_links_event_listener* o) { o->on_changed(); });
}

void s_main_tuner::notify_transceiver_observers() {
  m_trn_observers.notify([](i_trns_enumerator_listener* o) { o->on_changed(); });
}

void s_main_tuner::notify_nmea_observers() {
  m_nmea_observers.notify([](i_nmeas_enumerator_listener* o) { o->on_changed(); });
}

// Ports.

void s_main_tuner::add_port(const std::wstring& type_name, s_io::i_link* link) {
  // A null link adds no port.
  if (!link)
    return;
  auto port = std::make_unique<s_port_record>();
  port->type_name = type_name;
  // The port takes its own reference, which remove_port_locked gives back. The caller keeps its
  // own reference and must release it, as create_port_locked does.
  link->add_ref();
  port->link = link;
  t_lock lock(m_lock);
  m_ports.push_back(std::move(port));
}

s_port_record* s_main_tuner::find_port_locked(const std::wstring& link_id) {
  for (auto& port : m_ports)
    if (link_id_of(*port) == link_id)
      return port.get();
  return nullptr;
}

// m_lock must be held. The generated id is written into the caller's entry before the hub sees it,
// so the entry carries that id even when a later step fails.
bool s_main_tuner::create_port_locked(s_link_entry& entry, const std::wstring& link_module_path) {
  std::wstring id;
  if (!m_links || !generate_link_id(id))
    return false;
  entry.id = id;
  s_io::i_link_enumerator* enumerator =
      m_links->get_enumerator(m_config->module_file(link_module_path).c_str());
  if (!enumerator)
    return false;
  bool made = false;
  // add_link registers the link with the hub. get_link then hands out a reference, add_port takes
  // its own, and this one is released here.
  if (m_links->add_link(enumerator, &entry)) {
    if (s_io::i_link* link = m_links->get_link(id.c_str())) {
      add_port(enumerator->get_name(), link);
      link->release();
      made = true;
    }
  }
  // The enumerator is released on every path once it has been obtained.
  enumerator->release();
  return made;
}

bool s_main_tuner::create_port(s_link_entry& entry, const std::wstring& link_module_path) {
  t_lock lock(m_lock);
  return create_port_locked(entry, link_module_path);
}

// m_lock must be held. The port's link reference is released before the hub drops the link, and
// then the record is erased. An id that no port has gives false and changes nothing.
bool s_main_tuner::remove_port_locked(const std::wstring& link_id) {
  const auto it = std::find_if(m_ports.begin(), m_ports.end(),
                               [&](const auto& port) { return link_id_of(*port) == link_id; });
  if (it == m_ports.end())
    return false;
  safe_release((*it)->link);
  if (m_links)
    m_links->remove_link(link_id.c_str());
  m_ports.erase(it);
  return true;
}

void s_main_tuner::remove_port(const std::wstring& link_id) {
  bool removed;
  {
    t_lock lock(m_lock);
    removed = remove_port_locked(link_id);
  }
  if (removed)
    notify_port_observers();
}

// The port is handed back by making free_id its user; it stays in the list and notifies as
// set_port_user does.
void s_main_tuner::free_port(const std::wstring& link_id) {
  set_port_user(link_id, free_id);
}

// The entry's id selects an existing port, whose link is reconfigured under the lock. An unknown
// id gives false and tells no observer.
bool s_main_tuner::configure_port(const s_link_entry& entry) {
  {
    t_lock lock(m_lock);
    s_port_record* port = find_port_locked(entry.id);
    if (!port)
      return false;
    port->link->configure(&entry);
  }
  notify_port_observers();
  return true;
}

// m_lock must be held. It reports whether a port was found, so callers notify only when a user
// actually changed.
bool s_main_tuner::set_port_user_locked(const std::wstring& link_id, const std::wstring& user) {
  s_port_record* port = find_port_locked(link_id);
  if (!port)
    return false;
  port->user = user;
  return true;
}

void s_main_tuner::set_port_user(const std::wstring& link_id, const std::wstring& user) {
  bool set;
  {
    t_lock lock(m_lock);
    set = set_port_user_locked(link_id, user);
  }
  if (set)
    notify_port_observers();
}

// The listener is called for each port in the order the ports were added, with m_lock held
// throughout.
void s_main_tuner::enum_ports(i_links_enumerator_listener* listener) {
  t_lock lock(m_lock);
  for (auto& port : m_ports)
    listener->on_port_record(*port);
}

// This lists what the COM module's enumerator offers. Without a hub, or without that enumerator,
// the listener is never called.
void s_main_tuner::enumerate_serial_ports(s_io::i_link_enumerator_listener* listener) {
  if (!m_links)
    return;
  s_io::i_link_enumerator* serial =
      m_links->get_enumerator(m_config->module_file(link_module_path(L"COM")).c_str());
  if (!serial)
    return;
  serial->enumerate(listener);
  serial->release();
}

// Transceivers.

void s_main_tuner::add_transceiver_locked(const s_transceiver_entry& entry,
                                          const s_data::s_cfg_sounder_struct& config, int32_t state) {
  // m_lock must be held. The transceiver's port takes the transceiver's source id as its user; a
  // link id that matches no port leaves the ports unchanged.
  auto record = std::make_unique<s_transceiver_record>();
  record->config = config;
  record->entry = entry;
  record->installed = state;
  set_port_user_locked(entry.link_id, config.source_id);
  m_transceivers.push_back(std::move(record));
}

void s_main_tuner::add_transceiver(const s_transceiver_entry& entry,
                                   const s_data::s_cfg_sounder_struct& config, int32_t state) {
  {
    t_lock lock(m_lock);
    add_transceiver_locked(entry, config, state);
  }
  // Only port observers are told, because a port's user changed; transceiver observers hear
  // nothing from this call.
  notify_port_observers();
}

// The first record with this serial number wins. The pointer stays usable only while that record
// remains in m_transceivers.
s_transceiver_record* s_main_tuner::find_transceiver_by_sn(uint32_t serial_number) {
  t_lock lock(m_lock);
  for (auto& record : m_transceivers)
    if (record->config.serial_number == serial_number)
      return record.get();
  return nullptr;
}

// The transceiver is matched by its source id. Its port goes with it, both the held link reference
// and the hub's link, and port observers are told only if a port was removed.
void s_main_tuner::remove_transceiver(const std::wstring& device_id) {
  bool port_removed = false;
  {
    t_lock lock(m_lock);
    const auto it = std::find_if(m_transceivers.begin(), m_transceivers.end(),
                                 [&](const auto& record) { return record->config.source_id == device_id; });
    if (it == m_transceivers.end())
      return;
    port_removed = remove_port_locked((*it)->entry.link_id);
    m_transceivers.erase(it);
  }
  if (port_removed)
    notify_port_observers();
}

// This empties the list without touching ports and without notifying anyone.
void s_main_tuner::clear_transceivers() {
  t_lock lock(m_lock);
  m_transceivers.clear();
}

void s_main_tuner::enum_transceivers(i_trns_enumerator_listener* listener) {
  t_lock lock(m_lock);
  for (auto& record : m_transceivers)
    listener->on_transceiver(*record);
}

// Installed transceivers stay, marked offline with online set to 0. Every other transceiver is
// removed along with its port, and then both observer lists are told.
void s_main_tuner::drop_uninstalled_transceivers() {
  {
    t_lock lock(m_lock);
    for (auto it = m_transceivers.begin(); it != m_transceivers.end();) {
      if ((*it)->installed == state_installed) {
        (*it)->entry.online = 0;
        ++it;
        continue;
      }
      remove_port_locked((*it)->entry.link_id);
      it = m_transceivers.erase(it);
    }
  }
  notify_port_observers();
  notify_transceiver_observers();
}

// Every record with this source id takes the state. When nothing matches, nothing changes, and no
// observer is told in either case.
void s_main_tuner::set_transceiver_state(const std::wstring& device_id, int32_t state) {
  t_lock lock(m_lock);
  for (auto& record : m_transceivers)
    if (record->config.source_id == device_id)
      record->installed = state;
}

// The sensor type and three coefficients are stored, and thermistor_known is set on each matching
// record; observers are not notified.
void s_main_tuner::set_thermistor(const std::wstring& device_id, uint32_t sensor_type, double sha, double shb,
                                  double shc) {
  t_lock lock(m_lock);
  for (auto& record : m_transceivers) {
    if (record->config.source_id != device_id)
      continue;
    record->config.sensor_type = sensor_type;
    record->config.sha = sha;
    record->config.shb = shb;
    record->config.shc = shc;
    record->thermistor_known = true;
  }
}

// NMEA devices.

void s_main_tuner::add_nmea_device(const s_nmea_device_record& record) {
  {
    t_lock lock(m_lock);
    // The device's port takes the device id as its user before the record is copied into the list.
    set_port_user_locked(record.link_id, record.device_id);
    m_nmea_devices.push_back(std::make_unique<s_nmea_device_record>(record));
  }
  notify_port_observers();
}

// The new device gets the lowest free DEVn id and the NMEA module path. Its link id stays as
// constructed, so it claims no port until it is updated.
bool s_main_tuner::create_nmea_device() {
  std::wstring id;
  {
    t_lock lock(m_lock);
    // This fails once all 999 device ids are in use; nothing is added and no observer is told.
    if (!generate_device_id(id)) {
      log_s(L"Cannot generate new Device ID", L"", 0, ERROR);
      return false;
    }
    auto record = std::make_unique<s_nmea_device_record>();
    record->device_id = id;
    record->module_path = device_module_path(type_nmea);
    m_nmea_devices.push_back(std::move(record));
  }
  notify_nmea_observers();
  return true;
}

// The port the device used is freed, not removed. NMEA observers are told whenever the device was
// found.
void s_main_tuner::remove_nmea_device(const std::wstring& device_id) {
  bool port_freed;
  {
    t_lock lock(m_lock);
    const auto it = std::find_if(m_nmea_devices.begin(), m_nmea_devices.end(),
                                 [&](const auto& record) { return record->device_id == device_id; });
    if (it == m_nmea_devices.end())
      return;
    port_freed = set_port_user_locked((*it)->link_id, free_id);
    m_nmea_devices.erase(it);
  }
  if (port_freed)
    notify_port_observers();
  notify_nmea_observers();
}

// The record is copied out under the lock, so the caller works on its own copy.
bool s_main_tuner::get_nmea_device(const std::wstring& device_id, s_nmea_device_record& copy) {
  t_lock lock(m_lock);
  for (const auto& record : m_nmea_devices)
    if (record->device_id == device_id) {
      copy = *record;
      return true;
    }
  return false;
}

// The whole record with the same device id is replaced; the users of ports are not changed here.
bool s_main_tuner::update_nmea_device(const s_nmea_device_record& changed) {
  t_lock lock(m_lock);
  for (auto& record : m_nmea_devices)
    if (record->device_id == changed.device_id) {
      *record = changed;
      return true;
    }
  return false;
}

void s_main_tuner::enum_nmea_devices(i_nmeas_enumerator_listener* listener) {
  t_lock lock(m_lock);
  for (auto& record : m_nmea_devices)
    listener->on_nmea_device(*record);
}

void s_main_tuner::clear_nmea_devices() {
  t_lock lock(m_lock);
  m_nmea_devices.clear();
}

// Ids.

bool s_main_tuner::generate_link_id(std::wstring& id) {
  // A hub is needed to see which link ids are taken; without one the result is false.
  if (!m_links)
    return false;
  t_lock lock(m_lock);
  // The lowest free number wins. For example, with LINK1 and LINK2 in the hub and LINK3 in
  // m_kept_link_ids, the id given is LINK4.
  for (int n = 1; n <= max_generated_id; ++n) {
    std::wstring candidate = L"LINK" + std::to_wstring(n);
    if (!m_links->has_link(candidate.c_str()) && !m_kept_link_ids.count(candidate)) {
      id = std::move(candidate);
      return true;
    }
  }
  return false;
}

bool s_main_tuner::generate_device_id(std::wstring& id) {
  t_lock lock(m_lock);
  // This gives the lowest DEVn that no transceiver, NMEA device, fixed device record or kept id
  // already uses.
  for (int n = 1; n <= max_generated_id; ++n) {
    std::wstring candidate = L"DEV" + std::to_wstring(n);
    if (!is_device_id_used(candidate)) {
      id = std::move(candidate);
      return true;
    }
  }
  return false;
}

// The two lists are checked first, then the fixed device records and m_kept_device_ids.
bool s_main_tuner::is_device_id_used(const std::wstring& id) {
  t_lock lock(m_lock);
  for (const auto& record : m_transceivers)
    if (record->config.source_id == id)
      return true;
  for (const auto& record : m_nmea_devices)
    if (record->device_id == id)
      return true;
  // The time device's id is not among them: it is fixed and no generated id
  // can take it.
  return id == m_ridivi.device_id || id == m_converter.device_id || id == m_kosval.device_id ||
         id == m_recorder.device_id || id == m_player.device_id || m_kept_device_ids.count(id);
}

} // namespace s_core::s_rigtune
