#pragma once
#include <cstddef>
#include <cstdint>

#include "devices/pingnode/i_echo_sink.h"
#include "devices/pingnode/recent_frames.h"
#include "devices/pingnode/s_echo_decoder.h"
#include "devices/pingnode/s_exchange_cmd.h"
#include "devices/pingnode/s_rx_data_sounder.h"
#include "devices/pingnode/s_settings_history.h"
#include "devices/pingnode/s_trailer_decoder.h"
#include "shared/s_data_sounder.h"

namespace s_core::s_devices::s_ktrb_network {

// The sounder device's side of the receive path. Called with the device
// lock held; the device must not call into the packet store from here.
class i_sounder_rx_owner {
public:
  // A command reply with a good checksum.
  virtual void on_reply(const s_exchange_cmd& reply) = 0;
  // A whole echo frame carrying the number of a sent body, not behind the
  // newest taken and not one taken lately sent again, arrived; it is
  // decoded after the call.
  virtual void on_echo_frame(uint8_t sequence) = 0;

protected:
  ~i_sounder_rx_owner() = default;
};

// What the device tells the receive path about itself for one datagram.
struct s_rx_context {
  bool pinging;
  bool hf_enabled;
  const s_data::s_cfg_sounder_struct& config;
};

enum class e_rx_result : uint8_t {
  reply,       // a command reply, handed to the owner
  ignored,     // not pinging, or not part of a well-formed frame
  collecting,  // part of an echo frame
  no_settings, // a whole frame whose sequence number no sent body carries: dropped
  behind,      // a whole frame of a body older than the newest taken (an old frame again): dropped
  repeated,    // a whole frame the same, byte for byte, as one taken lately (sent again): dropped
  decoded,     // a whole frame, decoded into the sink
};

// Tells command replies from echo data, reassembles echo frames, finds the
// settings each ping was made with and decodes lines and trailer into the
// sink, every payload tagged with the frame counter (0..999,999, wrapping).
class s_echo_receiver {
public:
  // The clock paces what the receive path logs about bad input.
  explicit s_echo_receiver(i_frame_random& random, uint32_t capacity = s_rx_data_sounder::default_capacity,
                           const i_ms_clock& clock = monotonic_ms_clock());

  e_rx_result on_datagram(const uint8_t* data, size_t size, const s_rx_context& context,
                          i_sounder_rx_owner& owner, i_echo_sink& sink);

  s_exchange_cmd& incoming() { return m_incoming; }
  s_settings_history& history() { return m_history; }
  s_trailer_decoder& trailer_decoder() { return m_trailer; }
  const s_echo_decoder& echo_decoder() const { return m_echo; }
  uint32_t frame_counter() const { return m_counter; }
  // Writes the counts of log lines left out, once their minute is over.
  void flush_logs();

private:
  e_rx_result decode_frame(const s_rx_context& context, i_sounder_rx_owner& owner, i_echo_sink& sink);

  static constexpr uint32_t counter_limit = 1000000;

  s_exchange_cmd m_incoming;
  s_rx_data_sounder m_frame;
  s_settings_history m_history;
  s_echo_decoder m_echo;
  s_trailer_decoder m_trailer;
  uint32_t m_counter = 0;
  s_recent_frames m_recent;
  s_input_log_limiter m_no_settings_log;
  s_input_log_limiter m_old_frame_log;
  s_input_log_limiter m_repeat_log;
};

} // namespace s_core::s_devices::s_ktrb_network
