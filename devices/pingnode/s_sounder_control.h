#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "devices/pingnode/input_log_limiter.h"
#include "devices/pingnode/ms_clock.h"
#include "devices/pingnode/s_echo_receiver.h"
#include "devices/pingnode/s_exchange_cmd.h"
#include "devices/pingnode/settings_body.h"
#include "devices/pingnode/sounder_config.h"

namespace s_core {
class s_variant;
}

namespace s_core::s_devices::s_ktrb_network {

// Where the control writes its command frames: the device's link.
class i_cmd_port {
public:
  virtual bool is_open() = 0;
  virtual void write(const uint8_t* frame, size_t size) = 0;

protected:
  ~i_cmd_port() = default;
};

// What a query reads: a copy of the state taken under the device lock, so
// that the answer is built without it.
// A transceiver that answered the connect as another one (its serial number
// or type code not the configured ones), as it answered.
struct s_refused_transceiver {
  uint32_t serial_number = 0;
  uint8_t type_code = 0;
};

struct s_sounder_snapshot {
  s_settings_body pending{};
  bool pinging = false;
  uint32_t trawl_type = 0; // 0: no trawl configuration
  double velocity = 0;
};

// The sounder device's protocol state without its lock and link: pending
// and current settings, the flags of the settings exchange, the keep-alive,
// the recovery from lost echo frames, the transceiver record and the receive
// path. Not thread-safe: the device calls every operation under its lock.
// Frames go to the port at once.
//
// Its time is what the ticks add up to: the application ticks once a second,
// a test as fast as it likes.
class s_sounder_control final : private i_sounder_rx_owner {
public:
  // Only a transceiver that answered the connect with the configured serial
  // number and type code since the last outage is sent settings and
  // keep-alives, and its echo frames become lines. While pinging, silence of
  // max(2 ping periods, silence_min_ms) without a decodable echo frame, or
  // unknown_frames_in_a_row echo frames whose sequence number no sent body
  // carries (a restarted transceiver counts from its own, another one at the
  // address too), is an outage: the identity is asked again. Until the
  // configured transceiver answers (never answered, refused, or lost), a
  // connect frame goes out once per recovery pace, max(recovery_pace_min_ms,
  // the silence limit), pinging or not; its answer brings the settings again
  // as a start frame.
  static constexpr unsigned silence_min_ms = 3000;
  static constexpr unsigned recovery_pace_min_ms = 5000;
  static constexpr unsigned unknown_frames_in_a_row = 3;

  s_sounder_control(i_frame_random& random, i_cmd_port& port,
                    uint32_t capacity = s_rx_data_sounder::default_capacity);

  void apply_config(const s_config_node& node);

  // Every named parameter but "set_can_connect", which the device handles
  // because it opens and closes the link. False, with the log line, for an
  // unknown name or a value of the wrong kind, size or range.
  bool set_param(const wchar_t* name, const s_variant* value);

  // One datagram from the link. Payloads go to the sink; a connect reply that
  // matches the configuration makes report() ready. One whose serial number
  // or type code is not the configured one refuses the transceiver until a
  // matching reply comes: it is sent no settings, no keep-alives and no stop,
  // and its echo frames are not decoded. An echo frame behind the newest one
  // taken, or the same as one taken lately (old frames sent again, a stuck
  // transceiver's repeated), is dropped and is no sign of life.
  e_rx_result on_datagram(const uint8_t* data, size_t size, i_echo_sink& sink);

  // The housekeeping tick: moves the control's time on, writes the counts of
  // left-out log lines, finds an outage while pinging and, until the
  // configured transceiver answers, asks its identity at the recovery pace.
  void tick(unsigned elapsed_ms);

  // Connecting: stop decoding until the transceiver pings again, and, once
  // the link is open, send a connect frame with a new reply key position;
  // nothing but connect frames goes out until the configured one answers.
  void stop_pinging();
  void send_connect();
  // At the end: when pinging, send the current body with the stop type.
  // True when a frame went out.
  bool send_stop();

  s_sounder_snapshot snapshot() const;
  const s_data::s_cfg_sounder_struct& record() const { return m_config.record; }
  const std::wstring& link_id() const { return m_config.link_id; }
  // The numbers of the configuration that could not be taken (read as 0).
  const std::vector<s_refused_number>& refused_numbers() const { return m_config.refused; }
  const std::optional<s_refused_transceiver>& refused_transceiver() const { return m_refused; }
  // The configured transceiver answered the connect since the last connect
  // frame or outage: it is there and it is the one configured.
  bool identified() const { return m_identified; }
  // The record to publish as "CFS1" after a good connect reply; cleared by take.
  bool take_report(s_data::s_cfg_sounder_struct& out);
  // The device's time, as its ticks step it; safe to read on any thread.
  const i_ms_clock& clock() const { return m_clock; }

  // The silence after which echo frames count as lost, and the least time
  // between two resends that recover them, for the settings in force.
  unsigned silence_limit_ms();
  unsigned recovery_pace_ms();

  // For tests.
  s_echo_receiver& receiver() { return m_rx; }
  const s_settings_body& pending() const { return m_pending; }
  bool pinging() const { return m_pinging; }
  uint64_t now_ms() const { return m_clock.now_ms(); }

private:
  void on_reply(const s_exchange_cmd& reply) override;
  void on_echo_frame(uint8_t sequence) override;

  void send_body(s_settings_body& body);
  void send_frame(const uint8_t* frame);
  void apply_cmd();
  void update_ping_mode();

  // Recovery: a decodable frame ends an outage; silence or unknown numbers
  // send the settings again, paced.
  void restart_recovery();
  void on_decoded();
  void on_unknown_sequence();
  void lose_identity();
  void ask_identity();
  void ask_identity_paced();
  void resume_pinging();
  void start_pinging();

  s_stepped_ms_clock m_clock; // before the receive path, which reads it
  s_sounder_config m_config;
  s_echo_receiver m_rx;
  s_exchange_cmd m_out;
  i_cmd_port& m_port;
  s_settings_body m_pending{};

  uint16_t m_forced_period = 100; // ms
  double m_velocity = 1500;       // m/s
  uint8_t m_ext_synchro = 0;
  int m_keep_alive = 3;

  bool m_resend = false;
  bool m_unconfirmed = false;
  bool m_hf_enabled = false;
  bool m_lf_enabled = false;
  bool m_changed = false;
  bool m_pinging = false;

  // Every number the pending body went out with since it last changed: an
  // echo frame carrying any of them confirms it, however late the
  // transceiver applied it.
  std::bitset<256> m_pending_numbers;
  s_settings_body m_numbered{}; // the body those numbers were given to

  uint64_t m_heard_at = 0;        // the last decodable echo frame, the start of pinging or of an answer
  uint64_t m_sign_at = 0;         // the last decodable echo frame or answer of the configured transceiver
  bool m_heard_while_off = false; // a datagram other than an answer came while ping was off
  uint64_t m_lost_at = 0;         // the last echo frame before the outage
  bool m_outage = false;          // logged, waiting for echo frames to return
  bool m_identified = false;      // the configured transceiver answered since the last connect or outage
  bool m_asked = false;           // a connect frame went out, at m_asked_at
  uint64_t m_asked_at = 0;
  unsigned m_unknown_run = 0; // echo frames in a row with an unknown number

  s_data::s_cfg_sounder_struct m_report;
  bool m_report_ready = false;
  bool m_reported = false; // since the last connect the device was told to make
  std::optional<s_refused_transceiver> m_refused;

  // A connect reply refused: whoever answers on the link may do so to every
  // connect frame, so each refusal is logged through a limiter of its own.
  s_input_log_limiter m_serial_refused_log{m_clock};
  s_input_log_limiter m_type_refused_log{m_clock};
  s_input_log_limiter m_trawl_refused_log{m_clock};
};

// The ping period in ms of a body: the bounding range's two-way travel time
// plus 70, at least 100; 100 for a velocity of 0. The trawl type (0: none)
// says which transducer's range bounds channel 0.
int ping_period(const s_settings_body& body, uint32_t trawl_type, double velocity);

// The sample divisor of a sound velocity: 40,000,000 / velocity, rounded up.
uint16_t sample_divisor(double velocity);

} // namespace s_core::s_devices::s_ktrb_network
