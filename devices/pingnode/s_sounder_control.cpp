#include "devices/pingnode/s_sounder_control.h"

#include <algorithm>
#include <cmath>

#include "devices/pingnode/transceiver_type.h"
#include "shared/s_logger.h"

namespace s_core::s_devices::s_ktrb_network {
namespace {

constexpr int keep_alive_frames = 3;
constexpr uint16_t min_period = 100;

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
    : m_rx(random, capacity, m_clock), m_out(e_cmd_direction::outgoing, random, m_clock), m_port(port) {
  put_le16(&m_pending[body::sample_divisor], sample_divisor(m_velocity));
  m_rx.history().set_current(m_pending);
}

void s_sounder_control::apply_config(const s_config_node& node) {
  read_sounder_config(node, m_config);
  const auto& r = m_config.record;
  m_rx.trailer_decoder().set_thermistor(r.sha, r.shb, r.shc);
}

e_rx_result s_sounder_control::on_datagram(const uint8_t* data, size_t size, i_echo_sink& sink) {
  // Lines only from the transceiver that said it is the configured one
  // since the last outage: another one may have taken its address meanwhile.
  const s_rx_context context{m_pinging && m_identified, m_hf_enabled, m_config.record};
  const e_rx_result result = m_rx.on_datagram(data, size, context, *this, sink);
  if (result == e_rx_result::decoded)
    on_decoded();
  else if (result == e_rx_result::no_settings)
    on_unknown_sequence();
  else if (result == e_rx_result::ignored && !m_pinging)
    m_heard_while_off = true;
  return result;
}

void s_sounder_control::send_frame(const uint8_t* frame) {
  m_keep_alive = keep_alive_frames;
  m_port.write(frame, cmd_frame_size);
}

void s_sounder_control::send_body(s_settings_body& body) {
  m_keep_alive = keep_alive_frames;
  if (!m_port.is_open() || !m_identified)
    return;
  m_forced_period = std::max(m_forced_period, min_period);
  m_rx.history().stamp(body);
  if (&body == &m_pending) {
    if (!same_settings(m_numbered, m_pending)) {
      m_pending_numbers.reset();
      m_numbered = m_pending;
    }
    m_pending_numbers.set(m_pending[body::sequence]);
  }
  m_out.build_settings(body.data(), m_pinging, m_forced_period, m_ext_synchro != 0);
  m_unconfirmed = true;
  m_resend = false;
  send_frame(m_out.frame());
}

void s_sounder_control::apply_cmd() {
  if (m_changed) {
    m_rx.history().set_current(m_pending);
    send_body(m_rx.history().current());
    m_changed = false;
    m_unconfirmed = false;
    restart_recovery();
  } else if (m_pinging) {
    m_resend = true;
  }
}

void s_sounder_control::on_echo_frame(uint8_t sequence) {
  if (m_pending_numbers.test(sequence)) {
    m_unconfirmed = false;
    m_pending_numbers.reset();
  }
  if (m_resend || m_unconfirmed) {
    send_body(m_pending);
    return;
  }
  if (--m_keep_alive <= 0 && m_port.is_open()) {
    m_out.build_keep_alive();
    send_frame(m_out.frame());
  }
}

unsigned s_sounder_control::silence_limit_ms() {
  const int period = std::max<int>(
      m_forced_period, ping_period(m_rx.history().current(), m_config.record.trawl_type, m_velocity));
  return std::max<unsigned>(2 * unsigned(period), silence_min_ms);
}

unsigned s_sounder_control::recovery_pace_ms() {
  return std::max(silence_limit_ms(), recovery_pace_min_ms);
}

void s_sounder_control::restart_recovery() {
  m_heard_at = m_clock.now_ms();
  m_outage = false;
  m_unknown_run = 0;
}

void s_sounder_control::on_decoded() {
  const uint64_t now = m_clock.now_ms();
  if (m_outage)
    s_logger::log_f(L"Echo frames from '%s' again after %u ms", L"", 0, s_logger::INFO,
                    m_config.record.source_id.c_str(), unsigned(std::min<uint64_t>(now - m_lost_at, ~0u)));
  m_heard_at = now;
  m_sign_at = now;
  m_outage = false;
  m_unknown_run = 0;
}

// Pings under numbers of its own: restarted, or another transceiver at its
// address. Either way it is asked who it is before it is sent anything.
void s_sounder_control::on_unknown_sequence() {
  m_unknown_run = std::min(m_unknown_run + 1, unknown_frames_in_a_row);
  if (m_unknown_run >= unknown_frames_in_a_row)
    lose_identity();
}

void s_sounder_control::tick(unsigned elapsed_ms) {
  m_clock.advance(elapsed_ms);
  m_rx.flush_logs();
  m_serial_refused_log.flush();
  m_type_refused_log.flush();
  m_trawl_refused_log.flush();
  if (!m_port.is_open())
    return;
  if (!m_identified) {
    ask_identity_paced();
    return;
  }
  if (!m_pinging)
    return;
  const uint64_t silent = m_clock.now_ms() - m_heard_at;
  if (silent < silence_limit_ms())
    return;
  if (!m_outage) {
    m_outage = true;
    m_lost_at = m_heard_at;
    s_logger::log_f(L"No echo frames from '%s' for %u ms: asking the transceiver at its address who it is",
                    L"", 0, s_logger::INFO, m_config.record.source_id.c_str(),
                    unsigned(std::min<uint64_t>(silent, ~0u)));
  }
  lose_identity();
}

// Whatever answers at the address after an outage may be another
// transceiver: nothing is sent to it, and none of its frames is drawn, until
// it says it is the configured one.
void s_sounder_control::lose_identity() {
  m_unknown_run = 0;
  ask_identity();
}

void s_sounder_control::ask_identity_paced() {
  if (m_asked && m_clock.now_ms() - m_asked_at < recovery_pace_ms())
    return;
  ask_identity();
}

// The configured transceiver answered: pinging starts again with the
// settings as they stand. A change that waits for confirmation goes out as
// it would on the next echo frame; otherwise the body in force, which, as
// after "cmd", waits for no confirmation.
void s_sounder_control::resume_pinging() {
  if (!m_pinging)
    return;
  if (m_resend || m_unconfirmed) {
    send_body(m_pending);
  } else {
    send_body(m_rx.history().current());
    m_unconfirmed = false;
  }
  m_heard_at = m_clock.now_ms();
  m_unknown_run = 0;
}

// Ping off, the configured transceiver is silent and no frame is judged, so
// a swap there goes unseen: pinging after a silence longer than the limit,
// or after frames came while ping was off (something at the address pings
// on its own), starts by asking who is there, and its answer brings the
// settings as a start frame.
void s_sounder_control::start_pinging() {
  m_pinging = true;
  if (m_identified && (m_heard_while_off || m_clock.now_ms() - m_sign_at > silence_limit_ms()))
    lose_identity();
  m_heard_while_off = false;
}

void s_sounder_control::stop_pinging() {
  m_pinging = false;
  restart_recovery();
}

void s_sounder_control::send_connect() {
  m_reported = false;
  ask_identity();
}

void s_sounder_control::ask_identity() {
  m_identified = false;
  if (!m_port.is_open())
    return;
  m_asked = true;
  m_asked_at = m_clock.now_ms();
  m_rx.incoming().set_reply_key_pos(m_out.new_reply_key_pos());
  m_out.build_connect(false);
  send_frame(m_out.frame());
}

bool s_sounder_control::send_stop() {
  if (!m_pinging)
    return false;
  m_pinging = false;
  if (!m_identified)
    return false;
  send_body(m_rx.history().current());
  return m_port.is_open();
}

void s_sounder_control::on_reply(const s_exchange_cmd& reply) {
  if (reply.kind() != cmd_connect_reply)
    return;
  const uint8_t* b = reply.body();
  s_data::s_cfg_sounder_struct& record = m_config.record;
  // Another transceiver answers where this one was: taking its lines would
  // draw them as this one's, and pinging it would drive it from here.
  if (get_le32(b) != record.serial_number) {
    m_serial_refused_log.log_s(s_logger::WARNING, L"Error: 162");
    m_identified = false;
    m_refused = s_refused_transceiver{get_le32(b), b[4]};
    return;
  }
  if (b[4] != record.type_code) {
    m_type_refused_log.log_s(s_logger::WARNING, L"Error: 163");
    m_identified = false;
    m_refused = s_refused_transceiver{get_le32(b), b[4]};
    return;
  }
  m_refused.reset();
  const bool was_identified = m_identified;
  m_identified = true;
  m_sign_at = m_clock.now_ms();
  const uint16_t trawl_word = get_le16(b + 18);
  const uint32_t trawl_type = (trawl_word >= 1 && trawl_word <= 4) ? trawl_word : 0;
  if (trawl_type && !has_trawl(record)) {
    // Its lines are still its own: recorded and replayed under the
    // configuration as the file has it.
    m_trawl_refused_log.log_s(s_logger::WARNING, L"Error: 'No trawl type finded'");
  } else {
    record.version = get_le16(b + 6);
    record.crc = get_le16(b + 8);
    decode_trawl_type(record, trawl_type);
  }
  // One report a connection: the answers after its outages say nothing new,
  // and a report would pass for lines that are not there.
  if (!m_reported) {
    m_report = record;
    m_report_ready = true;
    m_reported = true;
  }
  if (!was_identified)
    resume_pinging();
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
