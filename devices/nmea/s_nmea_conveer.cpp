#include "devices/nmea/s_nmea_conveer.h"

#include <iterator>

#include "devices/nmea/nmea_groups.h"
#include "shared/fourcc.h"
#include "shared/s_data_navigation.h"
#include "shared/s_logger.h"

namespace s_core::s_nmea {

using namespace s_core::s_logger;

namespace {

// The sensor a converter's message code stands for, named in its log lines
// as the device's configuration names it.
const wchar_t* value_name(uint32_t code) {
  static constexpr e_nmea_sensor by_code[] = {sensor_coordinates, sensor_time, sensor_date,
                                              sensor_log,         sensor_gyro, sensor_temperature};
  if (code < 30 || code - 30 >= std::size(by_code))
    return L"?";
  return nmea_input_group(by_code[code - 30]).name;
}

} // namespace

void s_nmea_conveer::set_storage(s_proto::i_storage_packets* store, const std::wstring& device_id) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_store = store;
  m_device_id = device_id;
}

bool s_nmea_conveer::is_lost() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_lost;
}

bool s_nmea_conveer::chosen(std::string_view formatter, bool carries) {
  bool lost = false, overdue = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    lost = m_lost;
    // Half the loss period without a value: another listed formatter that
    // carries one is taken before the sensor is lost.
    overdue = !m_lost && 2 * uint64_t(m_silent_ms) >= m_timeout;
  }
  return m_actual.accept(formatter, carries, !carries && lost, overdue) == s_actual_data::accepted;
}

void s_nmea_conveer::publish(uint32_t type, const void* payload, uint32_t size) {
  s_proto::i_storage_packets* store = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_store)
      return;
    store = m_store;
    m_silent_ms = 0;
    m_lost = false;
  }
  report();
  store->put_data(type, payload, size, 0);
}

void s_nmea_conveer::check_loss(uint32_t elapsed_ms) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_lost)
      return;
    m_silent_ms += elapsed_ms;
    if (m_silent_ms <= m_timeout)
      return;
    m_silent_ms = 0;
    m_lost = true;
  }
  log_s(L"LOST TIME", L"", 0, DEBUG);
  report();
}

void s_nmea_conveer::report() {
  std::unique_lock<std::mutex> hold(m_lock);
  if (m_reporting || !m_store)
    return;
  m_reporting = true;
  while (m_reported_lost != m_lost) {
    const bool lost = m_reported_lost = m_lost;
    s_proto::i_storage_packets* const store = m_store;
    const std::wstring device_id = m_device_id;
    hold.unlock();
    s_data::s_message_struct m; // dated now, in local time
    m.code = m_code;
    m.text = device_id;
    m.value = 0;
    m.kind = 4;
    m.flags = lost ? s_data::s_message_struct::condition_report
                   : s_data::s_message_struct::condition_report | s_data::s_message_struct::condition_cleared;
    // A ship-data source that goes quiet is a routine outage, not a fault.
    if (lost)
      log_f(L"Error: '%d' device '%s' (%s)", L"", 0, WARNING, int(m_code), device_id.c_str(),
            value_name(m_code));
    else
      log_f(L"No error: '%d' device '%s' (%s)", L"", 0, INFO, int(m_code), device_id.c_str(),
            value_name(m_code));
    store->put_data(s_proto::packet_type::mes1, m, 0);
    hold.lock();
  }
  m_reporting = false;
}

} // namespace s_core::s_nmea
