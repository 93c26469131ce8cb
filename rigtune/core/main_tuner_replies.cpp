// Search and service commands, and how their replies are merged into the
// transceiver list (on the packet store's dispatcher thread).
#include <algorithm>

#include "devices/pingnode/transceiver_type.h"
#include "platform/wformat.h"
#include "rigtune/core/link_params.h"
#include "rigtune/core/module_tables.h"
#include "rigtune/core/s_main_tuner.h"
#include "shared/i_link.h"
#include "shared/i_packet.h"
#include "shared/i_wirehub.h"
#include "shared/packet_types.h"
#include "shared/s_logger.h"
#include "shared/transceiver_name.h"

namespace s_core::s_rigtune {
using namespace s_logger;
using s_devices::s_ktrb_network::decode_trawl_type;
using s_devices::s_ktrb_network::decode_type_code;

namespace {

// The packet's data is viewed as T without a copy, so the reference is valid only while the packet
// is. The type check in on_packet is what selects T.
template <class T> const T& payload(s_proto::i_packet* packet) {
  return *static_cast<const T*>(packet->get_data());
}

// This is the position, within a 16-or-more-byte service block, of the byte that carries a channel
// or a flag.
constexpr size_t selector_at = 13;

} // namespace

// The packet is dispatched by its type code, and packets of any other type are ignored.
void s_main_tuner::on_packet(s_proto::i_packet* packet) {
  const uint32_t type = packet->get_type();
  if (type == s_proto::packet_type::ssn1.code)
    on_search_reply(payload<s_data::s_search_sounder_struct>(packet));
  else if (type == s_proto::packet_type::scn1.code)
    on_change_reply(payload<s_data::s_chgset_sounder_struct>(packet));
  else if (type == s_proto::packet_type::cfs1.code)
    on_config_reply(payload<s_data::s_cfg_sounder_struct>(packet));
  else if (type == s_proto::packet_type::sis1.code)
    on_identity_reply(payload<s_data::s_id_sn_sounder_struct>(packet));
  else if (type == s_proto::packet_type::mes1.code)
    on_message(payload<s_data::s_message_struct>(packet));
}

// A search reply becomes a transceiver entry that is online, with the reply's version, checksum,
// address and MAC. It is paired with a LAN link entry that has no id yet and the reply's port
// field and parameter text.
void s_main_tuner::on_search_reply(const s_data::s_search_sounder_struct& reply) {
  s_transceiver_entry entry;
  entry.type_name = type_sounder;
  entry.module_path = device_module_path(type_sounder);
  entry.online = 1;
  entry.version = reply.version;
  entry.checksum = reply.crc;
  std::copy(std::begin(reply.ip), std::end(reply.ip), entry.ip.begin());
  std::copy(std::begin(reply.mac), std::end(reply.mac), entry.mac.begin());
  s_data::s_cfg_sounder_struct config;
  config.serial_number = reply.serial_number;
  config.lf_frequency = reply.lf_frequency;
  config.hf_frequency = reply.hf_frequency;
  decode_type_code(config, reply.type_code);
  // A search reports no trawl type: a transceiver with a trawl channel takes
  // the first, as its configuration is read back.
  decode_trawl_type(config, 0);
  // The link entry's empty id is filled in by create_port_locked when a port is made for a new
  // transceiver.
  on_transceiver_found(entry, config, link_module_path(L"LAN"), {L"", reply.link_port, reply.link_params});
}

// A new serial number gets a new DEVn id and a new port, and its place comes from
// order_found_locked. A known serial number is updated in place and keeps its device id, its
// installed state and its thermistor values.
void s_main_tuner::on_transceiver_found(const s_transceiver_entry& entry,
                                        const s_data::s_cfg_sounder_struct& config,
                                        const std::wstring& link_module_path,
                                        const s_link_entry& link_entry) {
  {
    t_lock lock(m_lock);
    s_transceiver_record* record = find_transceiver_by_sn(config.serial_number);
    if (!record) {
      s_data::s_cfg_sounder_struct found = config;
      // If no id is left, nothing is added and the return also skips both notifications.
      if (!generate_device_id(found.source_id)) {
        log_s(L"Cannot generate new Device ID", L"", 0, ERROR);
        return;
      }
      s_link_entry link = link_entry;
      s_transceiver_entry reached = entry;
      // If the port cannot be made, the transceiver is still added, but with an empty link id, so
      // order_found_locked leaves it out.
      if (create_port_locked(link, link_module_path))
        reached.link_id = link.id;
      add_transceiver_locked(reached, found, state_free);
      s_transceiver_record& added = *m_transceivers.back();
      added.thermistor_known = false;
      // The trawl type is decoded on a copy, so the added record's own config is left as found.
      s_data::s_cfg_sounder_struct trawl = found;
      decode_trawl_type(trawl, 0);
      added.trawl_type_known = trawl.trawl_type == 0; // no trawl channel: none to know
      // This runs on every new find, so ids and places are dealt out again each time a transceiver
      // is added.
      order_found_locked();
    } else {
      // A known transceiver keeps its port when it still exists; the link
      // takes what the reply says about reaching it.
      s_io::i_link* link = m_links ? m_links->get_link(record->entry.link_id.c_str()) : nullptr;
      std::wstring link_id = record->entry.link_id;
      if (link) {
        s_link_entry moved = link_entry;
        moved.id = link_id;
        link->configure(&moved);
        link->release();
      } else {
        s_link_entry fresh = link_entry;
        link_id.clear();
        if (create_port_locked(fresh, link_module_path)) {
          link_id = fresh.id;
          set_port_user_locked(link_id, record->config.source_id);
        }
      }
      record->entry.type_name = entry.type_name;
      record->entry.ip = entry.ip;
      record->entry.mac = entry.mac;
      record->entry.checksum = entry.checksum;
      record->entry.version = entry.version;
      record->entry.online = entry.online;
      record->entry.link_id = link_id;
      // Only what a search reports is overwritten; the source id, the thermistor values and other
      // configured fields stay.
      s_data::s_cfg_sounder_struct& kept = record->config;
      kept.serial_number = config.serial_number;
      kept.lf_frequency = config.lf_frequency;
      kept.hf_frequency = config.hf_frequency;
      kept.type_code = config.type_code;
      kept.lf_channel_kind = config.lf_channel_kind;
      kept.hf_channel_kind = config.hf_channel_kind;
      // Decoding again with the trawl type already kept makes the derived fields agree with the
      // new type code.
      decode_trawl_type(kept, kept.trawl_type);
    }
  }
  notify_port_observers();
  notify_transceiver_observers();
}

namespace {

// "DEV9" before "DEV10".
bool id_before(const std::wstring& a, const std::wstring& b) {
  // Shorter ids come first, and ids of equal length compare as text, so DEV9 sorts before DEV10
  // even though "DEV10" is less than "DEV9" as text.
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

} // namespace

// Replies come in any order; the ids and places of the transceivers a
// search found (the Free ones: a search drops the others first) follow
// their serial numbers, so the same ship gets the same ids every time. Each
// keeps its own port's texts under the port id it is given.
void s_main_tuner::order_found_locked() {
  // Only free transceivers that still have a port take part. Their device ids and link ids are
  // sorted separately and dealt out in serial-number order. For example, serial 50 found first as
  // DEV1 on LINK1 and serial 30 found next as DEV2 on LINK2 end up with serial 30 as DEV1 on LINK1
  // in the first place, and serial 50 as DEV2 on LINK2 in the second place.
  std::vector<size_t> places;
  std::vector<s_transceiver_record*> found;
  std::vector<std::wstring> device_ids, link_ids;
  for (size_t i = 0; i < m_transceivers.size(); ++i) {
    s_transceiver_record* record = m_transceivers[i].get();
    if (record->installed != state_free || !find_port_locked(record->entry.link_id))
      continue;
    places.push_back(i);
    found.push_back(record);
    device_ids.push_back(record->config.source_id);
    link_ids.push_back(record->entry.link_id);
  }
  std::sort(device_ids.begin(), device_ids.end(), id_before);
  std::sort(link_ids.begin(), link_ids.end(), id_before);
  // Each port's texts, before any is given another's.
  std::vector<s_link_entry> texts;
  // The texts are copied before any link is reconfigured; otherwise giving one port another
  // transceiver's text would lose its own.
  for (s_transceiver_record* record : found)
    texts.push_back(*find_port_locked(record->entry.link_id)->link->get_entry());
  std::vector<size_t> order(found.size());
  for (size_t k = 0; k < order.size(); ++k)
    order[k] = k;
  // stable_sort keeps the order of arrival for records with equal serial numbers.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return found[a]->config.serial_number < found[b]->config.serial_number;
  });
  // All records are moved out first, so writing them back into their places cannot overwrite a
  // record that has not been moved yet.
  std::vector<std::unique_ptr<s_transceiver_record>> held;
  for (size_t place : places)
    held.push_back(std::move(m_transceivers[place]));
  for (size_t k = 0; k < order.size(); ++k) {
    s_transceiver_record& record = *held[order[k]];
    s_link_entry entry = texts[order[k]];
    // The port named link_ids[k] takes this transceiver's own text, so the link keeps reaching the
    // same hardware even though the port id changes hands. The port exists, because each id came
    // from a port found above.
    entry.id = link_ids[k];
    s_port_record* port = find_port_locked(link_ids[k]);
    port->link->configure(&entry);
    port->user = device_ids[k];
    record.config.source_id = device_ids[k];
    record.entry.link_id = link_ids[k];
    m_transceivers[places[k]] = std::move(held[order[k]]);
  }
}

// The new address is carried into the transceiver's link and the frequencies are replaced. A real
// change of address is queued in m_moved for follow_moves. Unknown serial numbers are ignored.
void s_main_tuner::on_change_reply(const s_data::s_chgset_sounder_struct& reply) {
  std::wstring answered;
  {
    t_lock lock(m_lock);
    s_transceiver_record* record = find_transceiver_by_sn(reply.serial_number);
    if (!record)
      return;
    const t_octets was = record->entry.ip;
    std::copy(std::begin(reply.ip), std::end(reply.ip), record->entry.ip.begin());
    move_link_locked(*record);
    record->config.lf_frequency = reply.lf_frequency;
    record->config.hf_frequency = reply.hf_frequency;
    const std::wstring& id = record->config.source_id;
    const bool moved = record->entry.ip != was;
    // The hardware moved: the file is to follow it (follow_moves).
    if (moved)
      m_moved.push_back({reply.serial_number, id, was, record->entry.ip});
    // The answer counts only when a change command is awaited for this serial number. Any other
    // change reply is logged under the command name "change".
    const bool awaited =
        m_awaited.kind == e_awaited::change && m_awaited.serial_number == reply.serial_number;
    if (awaited)
      m_awaited.answered = true;
    answered = s_platform::format_wide(
        512, L"Transceiver '%s' (serial %s) answered '%s': address %s%s, LF %u Hz, HF %u Hz", id.c_str(),
        serial_label(reply.serial_number).c_str(), awaited ? m_awaited.command : L"change",
        dotted(record->entry.ip).c_str(), moved ? (L" (was " + dotted(was) + L")").c_str() : L"",
        unsigned(reply.lf_frequency), unsigned(reply.hf_frequency));
  }
  log_s(answered.c_str(), L"", 0, INFO);
  notify_port_observers();
  notify_transceiver_observers();
}

// The transceiver answers at its address: the port that reaches it sends
// there and takes datagrams from there only; every other key stays.
void s_main_tuner::move_link_locked(const s_transceiver_record& record) {
  // Without a hub, or without a link with that id, there is nothing to move.
  s_io::i_link* link = m_links ? m_links->get_link(record.entry.link_id.c_str()) : nullptr;
  if (!link)
    return;
  if (const s_link_entry* was = link->get_entry()) {
    const s_link_entry moved = lan_link_moved(*was, record.entry.ip);
    // The link is reconfigured only when its port field or text actually changes, so a repeated
    // reply at the same address leaves it as it is.
    if (moved.port != was->port || moved.param != was->param)
      link->configure(&moved);
  }
  link->release();
}

void s_main_tuner::on_config_reply(const s_data::s_cfg_sounder_struct& reply) {
  {
    t_lock lock(m_lock);
    s_transceiver_record* record = find_transceiver_by_sn(reply.serial_number);
    if (!record)
      return;
    // The type code and trawl type come from the reply, so after this the trawl type counts as
    // known whatever the search decoded.
    decode_type_code(record->config, reply.type_code);
    decode_trawl_type(record->config, reply.trawl_type);
    record->trawl_type_known = true;
    // The coefficients a user chose stay unless the transceiver reports a
    // thermistor of its own.
    if (reply.sha != 0 || reply.shb != 0 || reply.shc != 0 || reply.sensor_type != 0) {
      record->config.sha = reply.sha;
      record->config.shb = reply.shb;
      record->config.shc = reply.shc;
      record->config.sensor_type = reply.sensor_type;
      record->thermistor_known = true;
    }
    // Any config reply for a known serial number marks the transceiver installed, so
    // drop_uninstalled_transceivers keeps it.
    record->installed = state_installed;
  }
  notify_transceiver_observers();
}

void s_main_tuner::on_identity_reply(const s_data::s_id_sn_sounder_struct& reply) {
  {
    t_lock lock(m_lock);
    s_transceiver_record* record = find_transceiver_by_sn(reply.serial_number);
    if (!record)
      return;
    // The identification, serial number and MAC come from the reply. A serial number that no
    // transceiver has is ignored, and no observer is told.
    record->identification = reply.transceiver_id;
    record->config.serial_number = reply.serial_number;
    std::copy(std::begin(reply.mac), std::end(reply.mac), record->entry.mac.begin());
  }
  notify_transceiver_observers();
}

// The sounder's tuner reports a calibration done, and only that, as this
// message; a calibration it did not do stays silent.
void s_main_tuner::on_message(const s_data::s_message_struct& message) {
  std::wstring answered;
  {
    t_lock lock(m_lock);
    // The message counts only with exactly this code, kind and text, and only while a calibration
    // is awaited; anything else is ignored without a log entry.
    if (message.code != 1 || message.kind != 0 || message.text != L"TunerKTRBn" ||
        m_awaited.kind != e_awaited::calibration)
      return;
    m_awaited.answered = true;
    answered = s_platform::format_wide(256, L"Transceiver '%s' (serial %s) answered '%s'",
                                       m_awaited.device_id.c_str(),
                                       serial_label(m_awaited.serial_number).c_str(), m_awaited.command);
  }
  log_s(answered.c_str(), L"", 0, INFO);
}

// This is polled while waiting and only reads the flag, so the wait stays in place.
bool s_main_tuner::command_answered() {
  t_lock lock(m_lock);
  return m_awaited.answered;
}

std::optional<bool> s_main_tuner::take_command_answer() {
  t_lock lock(m_lock);
  const s_awaited awaited = m_awaited;
  // The wait is cleared before the result is returned, so a reply arriving later finds nothing
  // awaited and is not counted.
  m_awaited = {};
  if (awaited.kind == e_awaited::none)
    return std::nullopt;
  // No answer logs a warning and returns false; when nothing was awaited, the result is nullopt.
  if (!awaited.answered)
    log_f(L"Transceiver '%s' (serial %s) did not answer '%s' within the wait (an answer after it is not "
          L"heard: a search shows what the transceiver has)",
          L"", 0, WARNING, awaited.device_id.c_str(), serial_label(awaited.serial_number).c_str(),
          awaited.command);
  return awaited.answered;
}

bool s_main_tuner::search_transceivers(const std::wstring& broadcast_address) {
  // Without a configuration model this is false; otherwise it is what the model's search reports.
  return m_config && m_config->search_transceivers(m_store, broadcast_address, m_links);
}

void s_main_tuner::release_tuners() {
  if (m_config)
    m_config->release_tuners(m_links);
}

namespace {

t_service_block ip_block(uint8_t ip1, uint8_t ip2, uint8_t ip3, uint8_t ip4) {
  // The four address octets come first, and aggregate initialisation zeroes the rest of the block.
  return {ip1, ip2, ip3, ip4};
}

t_service_block frequency_block(uint32_t frequency, uint8_t channel) {
  t_service_block block{};
  // The frequency is stored low byte first in bytes 0 to 3. For example, 200000 Hz, which is
  // 0x00030D40, gives 40 0D 03 00, with the channel at selector_at.
  for (size_t i = 0; i < 4; ++i)
    block[i] = uint8_t(frequency >> (8 * i));
  block[selector_at] = channel;
  return block;
}

t_service_block calibration_block(int16_t value, uint8_t flag) {
  t_service_block block{};
  // The value is stored as 16-bit two's complement, low byte first, so -2 gives FE FF, with the
  // flag at selector_at.
  block[0] = uint8_t(uint16_t(value));
  block[1] = uint8_t(uint16_t(value) >> 8);
  block[selector_at] = flag;
  return block;
}

} // namespace

// The awaited answer is recorded under the lock, then the command is sent through the
// transceiver's link without the lock held. A missing link or a failed send clears the wait and
// returns false.
template <class F>
bool s_main_tuner::command(const s_transceiver_record& record, e_awaited answer, const wchar_t* name,
                           F send) {
  if (!m_config || !m_links)
    return false;
  std::wstring link_id;
  {
    t_lock lock(m_lock);
    link_id = record.entry.link_id;
    // Awaited before the command leaves: its answer may come at once.
    m_awaited = {answer, record.config.serial_number, record.config.source_id, name, false};
  }
  s_io::i_link* link = m_links->get_link(link_id.c_str());
  if (link && send(link))
    return true;
  t_lock lock(m_lock);
  m_awaited = {};
  return false;
}

bool s_main_tuner::change_ip(const s_transceiver_record& record, uint8_t ip1, uint8_t ip2, uint8_t ip3,
                             uint8_t ip4) {
  // The expected answer is a change reply, as for change_user_frequency, so on_change_reply
  // settles either command.
  return command(record, e_awaited::change, L"change_ip", [&](s_io::i_link* link) {
    return m_config->change_transceiver_ip(ip_block(ip1, ip2, ip3, ip4), link, m_store);
  });
}

bool s_main_tuner::change_user_frequency(const s_transceiver_record& record, uint32_t frequency,
                                         uint8_t channel) {
  return command(record, e_awaited::change, L"change_user_freq", [&](s_io::i_link* link) {
    return m_config->change_user_frequency(frequency_block(frequency, channel), link, m_store);
  });
}

bool s_main_tuner::calibrate_thermistor(const s_transceiver_record& record, int16_t value, uint8_t flag) {
  // The expected answer is the calibration message that on_message accepts; the command name is
  // logged as given here.
  return command(record, e_awaited::calibration, L"callibrate_termistor", [&](s_io::i_link* link) {
    return m_config->calibrate_thermistor(calibration_block(value, flag), link, m_store);
  });
}

} // namespace s_core::s_rigtune
