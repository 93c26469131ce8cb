#include "devices/pingnode/s_echo_receiver.h"

#include "shared/s_logger.h"

namespace s_core::s_devices::s_ktrb_network {

s_echo_receiver::s_echo_receiver(i_frame_random& random, uint32_t capacity, const i_ms_clock& clock)
    : m_incoming(e_cmd_direction::incoming, random, clock), m_frame(capacity, clock),
      m_history(uint8_t(random.below(256))), m_echo(capacity / 2), m_trailer(clock), m_no_settings_log(clock),
      m_old_frame_log(clock), m_repeat_log(clock) {}

void s_echo_receiver::flush_logs() {
  m_incoming.flush_logs();
  m_frame.flush_logs();
  m_trailer.flush_logs();
  m_no_settings_log.flush();
  m_old_frame_log.flush();
  m_repeat_log.flush();
}

e_rx_result s_echo_receiver::on_datagram(const uint8_t* data, size_t size, const s_rx_context& context,
                                         i_sounder_rx_owner& owner, i_echo_sink& sink) {
  if (m_incoming.parse(data, size)) {
    owner.on_reply(m_incoming);
    return e_rx_result::reply;
  }
  if (!context.pinging)
    return e_rx_result::ignored;
  if (!m_frame.append(data, size))
    return m_frame.echo_length() ? e_rx_result::collecting : e_rx_result::ignored;
  const e_rx_result result = decode_frame(context, owner, sink);
  m_frame.reset();
  return result;
}

e_rx_result s_echo_receiver::decode_frame(const s_rx_context& context, i_sounder_rx_owner& owner,
                                          i_echo_sink& sink) {
  const s_echo_trailer trailer = read_echo_trailer(m_frame.trailer());
  const s_settings_body* settings = m_history.settings_for(trailer.sequence);
  // An old frame sent again is no ping: it must neither pass for the
  // transceiver's life nor be answered as its next frame.
  if (!settings && m_history.behind(trailer.sequence)) {
    m_old_frame_log.log_f(s_logger::DEBUG,
                          L"Echo frame dropped: sequence number %u is behind the newest taken",
                          unsigned(trailer.sequence));
    return e_rx_result::behind;
  }
  if (!settings) {
    m_no_settings_log.log_f(s_logger::DEBUG, L"Echo frame dropped: no settings sent with sequence number %u",
                            unsigned(trailer.sequence));
    return e_rx_result::no_settings;
  }
  // A transceiver's frames repeated (captured and sent again, or a stuck
  // one) carry the settings in force too: only their bytes tell them.
  const uint64_t print = s_recent_frames::fingerprint(m_frame.samples(), m_frame.echo_length());
  if (m_recent.taken(print)) {
    m_repeat_log.log_s(s_logger::DEBUG, L"Echo frame dropped: the same as one taken before");
    return e_rx_result::repeated;
  }
  m_recent.take(print);
  // Only a frame of the settings sent is answered: whoever pings with
  // numbers of its own may be another transceiver.
  owner.on_echo_frame(trailer.sequence);
  const int32_t tag = int32_t(m_counter);
  m_echo.decode(m_frame.samples(), m_frame.sample_count(), trailer.transducer, *settings, context.config, tag,
                sink);
  m_trailer.decode(trailer, context.config, context.hf_enabled, tag, sink);
  m_counter = (m_counter + 1) % counter_limit;
  return e_rx_result::decoded;
}

} // namespace s_core::s_devices::s_ktrb_network
