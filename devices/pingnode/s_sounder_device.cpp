/*
 * Binds the sounder device to one LAN link and runs every operation on the protocol control under
 * the device lock, while opening or closing the link, changing its subscribers and writing to the
 * packet store happen outside that lock. Datagrams arrive on the link's receive thread through
 * on_receive. It drops other senders, passes the rest to the control, and then puts the connect
 * report ahead of the payloads gathered in the outbox. The control writes frames back through this
 * device's is_open and write, so those writes happen while the device lock is held. Queries copy
 * state under the lock and format it after releasing it.
 */
#include "devices/pingnode/s_sounder_device.h"

#include <chrono>
#include <thread>

#include "devices/pingnode/sounder_queries.h"
#include "shared/fourcc.h"
#include "shared/i_link.h"
#include "shared/i_storage_packets.h"
#include "shared/i_wirehub.h"
#include "shared/s_logger.h"
#include "shared/s_recieve_delegate.h"
#include "shared/s_variant.h"

namespace s_core::s_devices::s_ktrb_network {
namespace {

// Time for the stop frame to leave before the link goes.
constexpr auto stop_frame_grace = std::chrono::milliseconds(100);

using receive_subscriber =
    tpl_s_methode_delegate_object3<s_sounder_device, unsigned char*, unsigned, unsigned>;

// Compares the listed fields one by one, so two records that differ only in a field not listed
// here count as equal and share one lent slot.
bool same_record(const s_data::s_cfg_sounder_struct& a, const s_data::s_cfg_sounder_struct& b) {
  return a.sha == b.sha && a.shb == b.shb && a.shc == b.shc && a.sensor_type == b.sensor_type &&
         a.source_id == b.source_id && a.serial_number == b.serial_number &&
         a.lf_frequency == b.lf_frequency && a.hf_frequency == b.hf_frequency && a.version == b.version &&
         a.crc == b.crc && a.type_code == b.type_code && a.lf_channel_kind == b.lf_channel_kind &&
         a.hf_channel_kind == b.hf_channel_kind && a.trawl_type == b.trawl_type;
}

} // namespace

// m_own_random is declared before m_control, so it is already built when the control keeps a
// reference to it; the control also keeps this device as its command port.
s_sounder_device::s_sounder_device(i_frame_random* random, uint32_t capacity)
    : m_control(random ? *random : m_own_random, *this, capacity) {}

s_sounder_device::~s_sounder_device() {
  // Without a link nothing was opened or subscribed, so there is no stop to send and nothing to
  // remove or release.
  if (!m_link)
    return;
  bool stop_sent;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The stop frame is written under the device lock, like every frame, but the grace sleep comes
    // after the lock is released so the receive thread is not blocked.
    stop_sent = m_control.send_stop();
  }
  if (stop_sent)
    std::this_thread::sleep_for(stop_frame_grace);
  // Waits for a delivery in progress; none starts afterwards.
  m_link->get_delegate()->remove(this, &s_sounder_device::on_receive);
  safe_release(m_link);
}

void s_sounder_device::apply_config() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_control.apply_config(entry().node);
}

void s_sounder_device::bind_links(s_io::i_wirehub* wirehub) {
  // Binding happens once: a second call finds m_link set and returns, so the receive subscriber is
  // never added twice.
  if (!wirehub || m_link)
    return;
  std::wstring link_id;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    link_id = m_control.link_id();
  }
  s_io::i_link* link = wirehub->get_link(link_id.c_str());
  if (!link)
    return;
  // m_link and m_peer are both set before the subscriber is added, so the very first delivery
  // already goes through the sender filter.
  m_link = link;
  if (const s_link_entry* entry = m_link->get_entry())
    m_peer = s_link_peer(*entry);
  // Then nothing from the LAN arrives: the installer must see why.
  if (!m_peer.names_a_sender())
    s_logger::log_f(L"Link '%s' of device '%s' names no sender to take (sender filter 0, \"dst\" not one "
                    L"host's address): datagrams from the LAN are dropped",
                    L"", 0, s_logger::WARNING, link_id.c_str(), device_id().c_str());
  m_link->get_delegate()->add(new receive_subscriber(this, &s_sounder_device::on_receive));
}

bool s_sounder_device::is_open() {
  return m_link && m_link->is_open();
}

void s_sounder_device::write(const uint8_t* frame, size_t size) {
  if (m_link)
    m_link->write(frame, unsigned(size));
}

bool s_sounder_device::set_param(const wchar_t* name, s_variant* value) {
  // Only a bool "set_can_connect" is handled here, without the device lock, because it opens and
  // closes the link; any other kind of value falls through to the control.
  if (name && std::wstring(name) == L"set_can_connect" && value && value->kind == var_bool)
    return set_can_connect(value->value.b);
  std::lock_guard<std::mutex> lock(m_lock);
  return m_control.set_param(name, value);
}

bool s_sounder_device::set_can_connect(bool connect) {
  // The connect lock keeps each close-and-reopen sequence whole; the device lock is taken only for
  // the short control steps inside it.
  std::lock_guard<std::mutex> connecting(m_connect_lock);
  if (connect) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_control.stop_pinging();
  }
  if (!m_link)
    return true;
  // Outside the device lock: closing waits for the receive thread.
  if (m_link->is_open())
    m_link->close();
  // If open fails, the link stays closed, no connect frame goes out, and the call still returns
  // true.
  if (connect && m_link->open(s_io::link_flags_both)) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_control.send_connect();
  }
  return true;
}

const s_data::s_cfg_sounder_struct* s_sounder_device::lend_config() {
  std::lock_guard<std::mutex> lock(m_lock);
  const s_data::s_cfg_sounder_struct& record = m_control.record();
  for (const auto& lent : m_lent)
    if (lent && same_record(*lent, record))
      return lent.get();
  // When no equal record is lent, the oldest slot is reused: after eight different records, the
  // ninth goes into slot 0 again as m_lent_next wraps from 7 to 0.
  auto& slot = m_lent[m_lent_next];
  m_lent_next = (m_lent_next + 1) % lent_records;
  if (slot)
    *slot = record;
  else
    slot = std::make_unique<s_data::s_cfg_sounder_struct>(record);
  return slot.get();
}

bool s_sounder_device::get_param(const wchar_t* name, s_variant* value) {
  if (value && name && std::wstring(name) == L"config") {
    // The blob points at the lent record itself, and that record stays unchanged until eight
    // newer, different records have been lent.
    value->set_blob_ref(const_cast<s_data::s_cfg_sounder_struct*>(lend_config()),
                        uint32_t(sizeof(s_data::s_cfg_sounder_struct)));
    return true;
  }
  if (value && name && std::wstring(name) == L"refused_numbers") {
    std::wstring text;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      text = refused_numbers_text(m_control.refused_numbers());
    }
    value->set_wstring(text.c_str());
    return true;
  }
  if (value && name && std::wstring(name) == L"refused_transceiver") {
    std::wstring text;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      // The text stays empty while no transceiver is refused.
      if (const auto& refused = m_control.refused_transceiver())
        text = refused_transceiver_text(m_refused_at, m_control.record(), *refused);
    }
    value->set_wstring(text.c_str());
    return true;
  }
  if (value && name && std::wstring(name) == L"identified") {
    std::lock_guard<std::mutex> lock(m_lock);
    value->set_bool(m_control.identified());
    return true;
  }
  // Every other name is answered from a snapshot taken under the lock, so answer_query builds its
  // reply without holding it.
  s_sounder_snapshot state;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    state = m_control.snapshot();
  }
  return answer_query(state, name, value);
}

void s_sounder_device::tick(unsigned elapsed_ms) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_control.tick(elapsed_ms);
  }
  m_foreign_log.flush();
}

void s_sounder_device::on_receive(unsigned char* data, unsigned size, unsigned source) {
  // Another sender's datagrams would spoil a frame being assembled or pass
  // for the transceiver's replies.
  if (!m_peer.accepts(source)) {
    m_foreign_log.log_f(s_logger::WARNING, L"Datagram from %s dropped: not the transceiver of '%s'",
                        s_link_peer::sender_text(source).c_str(), device_id().c_str());
    return;
  }
  bool report;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The sender is recorded only when this datagram was a reply and the control now holds a
    // refused transceiver, so m_refused_at names where the refusal came from.
    if (m_control.on_datagram(data, size, m_outbox) == e_rx_result::reply && m_control.refused_transceiver())
      m_refused_at = s_link_peer::sender_text(source);
    report = m_control.take_report(m_report);
  }
  s_proto::i_storage_packets* store = storage();
  // The report goes before the lines it came with: a recorder holds it
  // ahead of them.
  if (report && store)
    store->put_data(s_proto::packet_type::cfs1, m_report, 0);
  m_outbox.flush([store](uint32_t type, const void* payload, uint32_t bytes, int32_t tag) {
    if (store)
      store->put_data(type, payload, bytes, tag);
  });
}

} // namespace s_core::s_devices::s_ktrb_network
