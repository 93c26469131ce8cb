/*
 * Publishes the injected clock's reading as time and date payloads whenever the gate lets a tick
 * through, and feeds that gate from the store's time and message packets. set_storage removes the
 * listeners from any previous store before adding them to the new one, and the destructor removes
 * them too. Commands only switch the gate on or off.
 */
#include "devices/time/s_time_device.h"

#include <string>
#include <utility>

#include "shared/fourcc.h"
#include "shared/s_logger.h"

namespace s_core::s_devices {

namespace {

const uint32_t time_type = fourcc("TME1");
const uint32_t message_type = fourcc("MES1");
// The NMEA time source's loss and recovery message.
const uint32_t time_source_code = 31;

// Every refusal of set_param and get_param logs the same warning and answers false; a null name
// logs as empty.
bool refuse_param(const wchar_t* name) {
  s_logger::log_f(L"Cannot find param: '%s'", L"", 0, s_logger::WARNING, name ? name : L"");
  return false;
}

} // namespace

s_time_device::s_time_device(t_local_clock clock) : m_clock(std::move(clock)) {
  m_time.formatter = m_date.formatter = L"LOC";
  m_time.talker = m_date.talker = L"SD";
}

s_time_device::~s_time_device() {
  unsubscribe();
}

void s_time_device::unsubscribe() {
  s_proto::i_storage_packets* store = storage();
  // Skipped when no store is kept or nothing was added, so a second call, as from the destructor
  // after set_storage(nullptr), does nothing.
  if (store && m_subscribed) {
    store->remove_listener(time_type, this);
    store->remove_listener(message_type, this);
  }
  m_subscribed = false;
}

void s_time_device::set_storage(s_proto::i_storage_packets* store) {
  // Runs before s_device::set_storage, while storage() still gives the store the listeners were
  // added to.
  unsubscribe();
  s_device::set_storage(store);
  if (!store)
    return;
  store->add_listener(time_type, this, 0xffffffffu);
  store->add_listener(message_type, this, 0xffffffffu);
  m_subscribed = true;
}

bool s_time_device::set_param(const wchar_t* name, s_variant*) {
  const std::wstring n = name ? name : L"";
  if (n == L"begin_work")
    m_gate.begin_work();
  else if (n == L"stop")
    m_gate.stop();
  else
    return refuse_param(name);
  return true;
}

bool s_time_device::get_param(const wchar_t* name, s_variant*) {
  return refuse_param(name);
}

void s_time_device::tick(unsigned elapsed_ms) {
  s_proto::i_storage_packets* store = storage();
  // Without a store the gate still counts seconds, so it stays in step, but nothing is published.
  if (!m_gate.tick(elapsed_ms) || !store)
    return;
  const s_local_time now = m_clock();
  m_time.hour = now.hour;
  m_time.minute = now.minute;
  m_time.second = now.second;
  m_date.day = now.day;
  m_date.month = now.month;
  // The date holds two digits of year: 2026 becomes 26.
  m_date.year = static_cast<uint8_t>(now.year % 100);
  store->put_data(s_proto::packet_type::tme1, m_time, 0);
  store->put_data(s_proto::packet_type::dat1, m_date, 0);
}

void s_time_device::on_packet(s_proto::i_packet* packet) {
  if (!packet)
    return;
  const uint32_t type = packet->get_type();
  if (type == time_type) {
    // Our own packets, and any other source that uses the sounder's talker, do not count.
    if (static_cast<const s_data::s_time_struct*>(packet->get_data())->talker != L"SD")
      m_gate.on_external_time();
  } else if (type == message_type) {
    const auto* message = static_cast<const s_data::s_message_struct*>(packet->get_data());
    // Only code 31 counts: a cleared condition marks external time active again, and a loss lets
    // the clock publish at the next full second.
    if (message->code == time_source_code)
      m_gate.on_time_source_state((message->flags & s_data::s_message_struct::condition_cleared) != 0);
  }
}

} // namespace s_core::s_devices
