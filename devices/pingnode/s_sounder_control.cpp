#include "devices/pingnode/s_sounder_control.h"

#include <algorithm>
#include <cmath>

#include "devices/pingnode/transceiver_type.h"
#include "shared/s_logger.h"

namespace s_core::s_devices::s_ktrb_network {
namespace {

constexpr int keep_alive_frames = 3;
constexpr uint16_t min_period = 100;
// A settings frame that no echo frame followed within this long (or two
// ping periods, when longer) is taken as lost.
constexpr unsigned lost_frame_ms = 1000;

void log_warning(const wchar_t* text) {
  s_logger::log_s(text, L"", 0, s_logger::WARNING);
}

} // namespace

uint16_t sample_divisor(double velocity) {
  return uint16_t(std::ceil(40000000.0 / velocity));
}

int ping_period(const s_settings_body& body, uint32_t trawl_type, double velocity) {
  if (velocity == 0)
    return min_period;
  const uint16_t ch1 = get_le16(&body[body::ch1_range]);
  uint16_t ch0 = get_le16(&body[body::ch0_range]);
  if (trawl_type != 0) {
    const uint16_t upper = ch0, lower = get_le16(&body[body::lower_range]);
    switch (trawl_type) {
    case 1:
    case 2: ch0 = lower; break;
    case 3: ch0 = upper; break;
    case 4: ch0 = std::max(upper, lower); break;
    default: ch0 = 0; break;
    }
  }
  const uint8_t mode = body[body::ping_mode];
  const uint16_t range = mode == 1 ? ch1 : mode == 0 ? ch0 : std::max(ch0, ch1);
  const int period = int(2000.0 * range / velocity + 70);
  return std::max<int>(period, min_period);
}

s_sounder_control::s_sounder_control(i_frame_random& random, i_cmd_port& port, uint32_t capacity)
    : m_rx(random, capacity), m_out(e_cmd_direction::outgoing, random), m_port(port) {
  put_le16(&m_pending[body::sample_divisor], sample_divisor(m_velocity));
  m_rx.history().set_current(m_pending);
}

void s_sounder_control::apply_config(const s_config_node& node) {
  read_sounder_config(node, m_config);
  const auto& r = m_config.record;
  m_rx.trailer_decoder().set_thermistor(r.sha, r.shb, r.shc);
}

e_rx_result s_sounder_control::on_datagram(const uint8_t* data, size_t size, i_echo_sink& sink) {
  const s_rx_context context{m_pinging, m_hf_enabled, m_config.record};
  return m_rx.on_datagram(data, size, context, *this, sink);
}

void s_sounder_control::send_frame(const uint8_t* frame) {
  m_keep_alive = keep_alive_frames;
  m_port.write(frame, cmd_frame_size);
}

void s_sounder_control::send_body(s_settings_body& body) {
  m_keep_alive = keep_alive_frames;
  if (!m_port.is_open())
    return;
  m_forced_period = std::max(m_forced_period, min_period);
  m_rx.history().stamp(body);
  m_out.build_settings(body.data(), m_pinging, m_forced_period, m_ext_synchro != 0);
  m_unconfirmed = true;
  m_resend = false;
  m_echo_since_send = false;
  m_ms_since_send = 0;
  send_frame(m_out.frame());
}

void s_sounder_control::apply_cmd() {
  if (m_changed) {
    m_rx.history().set_current(m_pending);
    send_body(m_rx.history().current());
    m_changed = false;
    m_unconfirmed = false;
  } else if (m_pinging) {
    m_resend = true;
  }
}

void s_sounder_control::on_echo_frame(uint8_t sequence) {
  m_echo_since_send = true;
  if (sequence == m_pending[body::sequence])
    m_unconfirmed = false;
  if (m_resend || m_unconfirmed) {
    send_body(m_pending);
    return;
  }
  if (--m_keep_alive <= 0 && m_port.is_open()) {
    m_out.build_keep_alive();
    send_frame(m_out.frame());
  }
}

uint16_t s_sounder_control::tick_resend_after() {
  const int period = std::max<int>(
      m_forced_period, ping_period(m_rx.history().current(), m_config.record.trawl_type, m_velocity));
  return uint16_t(std::min<int>(std::max<int>(2 * period, lost_frame_ms), 0xFFFF));
}

void s_sounder_control::tick(unsigned elapsed_ms) {
  if (!m_pinging || m_echo_since_send || !m_port.is_open())
    return;
  m_ms_since_send = std::min(m_ms_since_send + elapsed_ms, 0xFFFFu);
  if (m_ms_since_send < tick_resend_after())
    return;
  // Whatever the next echo frame would have sent: the pending body while it
  // waits for confirmation, else the body that started the pinging, which,
  // as after "cmd", waits for no confirmation.
  if (m_resend || m_unconfirmed) {
    send_body(m_pending);
  } else {
    send_body(m_rx.history().current());
    m_unconfirmed = false;
  }
}

void s_sounder_control::send_connect() {
  if (!m_port.is_open())
    return;
  m_rx.incoming().set_reply_key_pos(m_out.new_reply_key_pos());
  m_out.build_connect(false);
  send_frame(m_out.frame());
}

bool s_sounder_control::send_stop() {
  if (!m_pinging)
    return false;
  m_pinging = false;
  send_body(m_rx.history().current());
  return m_port.is_open();
}

void s_sounder_control::on_reply(const s_exchange_cmd& reply) {
  if (reply.kind() != cmd_connect_reply)
    return;
  const uint8_t* b = reply.body();
  s_data::s_cfg_sounder_struct& record = m_config.record;
  if (get_le32(b) != record.serial_number) {
    log_warning(L"Error: 162");
    return;
  }
  if (b[4] != record.type_code) {
    log_warning(L"Error: 163");
    return;
  }
  const uint16_t trawl_word = get_le16(b + 18);
  const uint32_t trawl_type = (trawl_word >= 1 && trawl_word <= 4) ? trawl_word : 0;
  if (trawl_type && !has_trawl(record)) {
    log_warning(L"Error: 'No trawl type finded'");
    return;
  }
  record.version = get_le16(b + 6);
  record.crc = get_le16(b + 8);
  decode_trawl_type(record, trawl_type);
  m_report = record;
  m_report_ready = true;
}

bool s_sounder_control::take_report(s_data::s_cfg_sounder_struct& out) {
  if (!m_report_ready)
    return false;
  out = m_report;
  m_report_ready = false;
  return true;
}

s_sounder_snapshot s_sounder_control::snapshot() const {
  return {m_pending, m_pinging, m_config.record.trawl_type, m_velocity};
}

} // namespace s_core::s_devices::s_ktrb_network
