#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/fleetcast/i_server_probe.h"
#include "devices/fleetcast/ridivi_config.h"
#include "devices/fleetcast/s_announce_watch.h"
#include "devices/fleetcast/s_announcer_choice.h"
#include "devices/fleetcast/s_line_pace.h"
#include "devices/fleetcast/s_ridivi_reader_packet.h"
#include "devices/fleetcast/s_ridivi_writer.h"
#include "devices/fleetcast/s_session_openings.h"
#include "devices/fleetcast/tcp_keepalive.h"
#include "devices/fleetcast/transport_listeners.h"
#include "devices/pingnode/input_log_limiter.h"
#include "devices/pingnode/ms_clock.h"
#include "devices/pingnode/s_device.h"
#include "shared/i_storage_packets.h"

namespace s_core {
class s_io_thread;
class s_multicast_reader;
class s_multicast_sender;
class s_session_acceptor;
} // namespace s_core

namespace s_core::s_devices {

// Network sharing between stations on one LAN (type "RIDIVI"). A server
// announces itself on the group every 3 s, accepts client stations' TCP
// sessions and, while at least one is connected, multicasts the packets of
// the configured types as frames. A client learns the server from its
// announce, connects, asks for the server's state ("SSR1") and puts what the
// group carries into its own store. A station configured as server listens
// first and takes the role when no server has been heard for 6 s, or only
// announcers that have failed it for several checks: a stranger that
// announces and serves nothing never keeps the station wired to the
// transceivers from serving.
//
// The protocol proves no sender, so a station goes by the announcer it
// follows (a server: itself) and takes another one only as s_announce_watch
// says: after several announce periods in a row and a probe of its sessions
// port. A client that follows none connects to every announcer
// s_announcer_choice ranks at once, and gives each up when it refuses or
// sends no state soon after the connection; the first whose state comes on
// its own connection serves it (a state on the group proves nothing). It is
// connected once that state has come, and takes the group's frames only from
// that server while its session is up. A served client keeps asking for the
// state at every check; the server answers on every session. A session that
// has not asked for the state soon after connecting, or not for several
// checks since, is dropped; a full server makes room for a newcomer only
// from sessions that are not served clients that keep asking (an old session
// of the address that holds the most), and refuses it when every session is
// one, so neither idle connections, peers holding many sessions nor peers
// that come and go keep a served client out: protection is earned by time
// served.
//
// Threads: the host's (set_param), the store's dispatcher (on_packet), the
// housekeeping thread (tick) and the device's own I/O thread (the transport
// listeners).
//
// Lock order: m_role_lock, then m_lock, then a transport's queue lock, then
// the packet store's lock. m_raise_lock is taken with none of them held. m_role_lock serialises role changes
// together with the store subscriptions they make; those are made with m_lock released, since the store's
// remove_listener waits for on_packet, which takes m_lock. m_lock guards everything else. Events are raised
// with no lock held.
class s_ridivi_device final : public s_device,
                              public s_proto::i_listener_event_packet,
                              public i_reader_listener,
                              public i_session_listener,
                              public i_client_listener,
                              public i_probe_listener {
public:
  // The limits a server keeps: sessions in all, and from one address. A
  // newcomer over either limit takes the place of an older session.
  static constexpr size_t session_limit = 12;
  static constexpr size_t sessions_per_address = 4;
  static constexpr unsigned announce_period_ms = s_announce_watch::announce_period_ms;
  // Without an announce for this long a client lets its server go.
  static constexpr unsigned silence_limit_ms = 6000;
  // The application answers every state request on the group: requests
  // closer together than this are not passed on.
  static constexpr uint64_t request_interval_ms = 1000;
  // A session that has not asked for the state this long after connecting
  // is dropped. Clients ask at once; peers that keep the older pace ask at
  // their next check, 6 s after connecting.
  static constexpr unsigned session_request_limit_ms = 10000;
  // A session that asked, then nothing for this long (five checks), is
  // dropped: a served client asks at every check.
  static constexpr unsigned session_quiet_limit_ms = 30000;
  // A served session that has asked twice is safe from newcomers once it
  // has been served this long: peers that come and go each second never
  // earn it, however fast they ask.
  static constexpr unsigned protection_earned_ms = 3000;
  // A client without the server's state this long after it started, and
  // at least this many ticks (it asks again at each once connected), gives
  // the server up.
  static constexpr unsigned state_wait_ms = 5000;
  static constexpr unsigned state_wait_ticks = 3;
  // A client that follows none listens this long before it first chooses
  // an announcer, so that it has heard them all.
  static constexpr unsigned listen_first_ms = announce_period_ms;
  // A station with the server's role that has heard only announcers that
  // failed it (refused, sent no state in time) for this many checks in a row
  // takes the role (forced start) or is offered it: a server that serves it
  // meanwhile keeps it.
  static constexpr unsigned held_checks_limit = 3;
  // A served client that has had no echo line of its kinds for about three
  // periods of its lines (s_line_pace) says so; one that has said so and had
  // none for lines_wait_ms gives its server up when another announcer is
  // likely to serve lines (s_announcer_choice): lines, not a state, prove a
  // server.
  static constexpr unsigned lines_wait_ms = 6000;

  // Starts the I/O thread. Tests pass a clock, quicker keepalive probes and
  // a probe of their own for other servers (null: the one on the network).
  explicit s_ridivi_device(const i_ms_clock& clock = monotonic_ms_clock(), s_keepalive keepalive = {},
                           i_server_probe* probe = nullptr);
  // Unsubscribes, stops the I/O thread, then every transport (raising the
  // server's and the client's stop events).
  ~s_ridivi_device() override;

  void bind_links(s_io::i_wirehub*) override {}
  // "begin_work", "start_server_manually", "stop", "only_client_role",
  // "own_sounders" (a bool: the station's own transceivers answer; a
  // station forced to serve with them never becomes another's client).
  bool set_param(const wchar_t* name, s_variant* value) override;
  // "may_serve" (a bool: the server's role may be taken).
  bool get_param(const wchar_t* name, s_variant* value) override;
  void tick(unsigned elapsed_ms) override;
  void apply_config() override;

  void on_packet(s_proto::i_packet* packet) override;

  void on_datagram(const uint8_t* data, size_t size, const std::string& sender) override;
  void on_session_started(const std::shared_ptr<s_session>& session) override;
  void on_session_closed(s_session& session) override;
  void on_session_data(s_session& session, const uint8_t* data, size_t size) override;
  void on_connected(s_client& client) override;
  void on_connect_failed(s_client& client, const std::string& reason) override;
  void on_disconnected(s_client& client) override;
  void on_data(s_client& client, const uint8_t* data, size_t size) override;
  void on_probe_answered(const std::string& address, e_probe_answer answer) override;

private:
  // Where events are put as they come about, with m_lock held: into the
  // device's queue, which raise() empties once the locks are released. So
  // the events of all threads are raised in the order they came about (a
  // connection made on the I/O thread after a tick stopped the client before
  // it is told after that stop).
  struct s_event {
    const wchar_t* name;
    std::wstring text; // its value; none when empty
  };
  class t_events {
  public:
    explicit t_events(std::deque<s_event>& queue) : m_queue(queue) {}
    void push_back(const wchar_t* event, std::wstring text = {}) {
      m_queue.push_back({event, std::move(text)});
    }

  private:
    std::deque<s_event>& m_queue;
  };

  struct s_session_entry {
    std::shared_ptr<s_session> session;
    std::unique_ptr<s_ridivi_reader_packet> frames;
    unsigned waited_ms = 0; // since it connected, or since its last request
    unsigned served_ms = 0; // since the state first went on it, up to protection_earned_ms
    uint8_t requests = 0;   // state requests that came, up to 2
    bool served = false;    // the state went on its connection
    // A served client that keeps asking: no newcomer takes its place.
    bool keeps_asking() const { return served && requests >= 2 && served_ms >= protection_earned_ms; }
  };

  // A connection to an announcer, tried beside the others until one of them
  // answers its state on it: that one becomes the client's.
  struct s_trial {
    std::string address;
    std::shared_ptr<s_client> client;
    std::unique_ptr<s_ridivi_reader_packet> frames;
    bool connected = false;
    unsigned waited_ms = 0; // since it started, up to state_wait_ms
    unsigned ticks = 0;     // and in ticks
  };

  // Lines caused by outside input: each written once, then counted.
  struct s_input_logs {
    explicit s_input_logs(const i_ms_clock& clock);
    void flush();
    // Reassembly: of the server's frames (the group, the connection), and of
    // the sessions' requests.
    s_ridivi_fault_logs server_frames, session_frames;
    s_input_log_limiter packets, strangers, sessions_opened, sessions_closed, refusals, connects, disconnects,
        connect_failures, requests, announcers, followed, refused_probes, own_announces, idle_sessions,
        quiet_sessions, no_state, early_closes, no_lines, held, turned_away;
  };

  // With no lock held: raises the queued events, one thread at a time.
  void raise();
  // A group datagram taken under m_lock, which it takes: true when events
  // are queued to be raised.
  bool take_datagram(const uint8_t* data, size_t size, const std::string& sender);
  bool begin_work();
  bool start_server_manually();
  void stop_sending();
  // With m_role_lock held and m_lock not.
  bool start_server(t_events& events);
  void stop_server(t_events& events);
  void subscribe_filter();
  void unsubscribe_filter();
  // With m_lock held.
  void close_server_locked(t_events& events);
  bool close_sender_locked();
  void start_client_locked(t_events& events);
  void stop_client_locked(t_events& events);
  void client_upkeep_locked(t_events& events);
  // The 6-second check of a station that does not serve: true when it is to
  // take the server's role now.
  bool check_locked(t_events& events);
  void credit_frame_locked(std::span<const uint8_t> datagram, const std::string& sender);
  void try_announcers_locked(bool untried_only, t_events& events);
  void wait_for_state_locked(unsigned elapsed_ms, t_events& events);
  void wait_for_trials_locked(unsigned elapsed_ms, t_events& events);
  // Ends the trial; the last one to end without a state stops the client.
  void end_trial_locked(std::vector<s_trial>::iterator trial, t_events& events);
  std::vector<s_trial>::iterator find_trial_locked(const s_client& client);
  // What came on a trial's connection, up to its state: true when it has
  // become the client's connection (the rest is the client's).
  bool take_trial_data_locked(const s_client& client, std::span<const uint8_t>& rest);
  void watch_lines_locked(t_events& events);
  void line_came_locked();
  // Forced to serve with its own transceivers answering: never a client.
  bool serves_its_own_locked() const;
  void send_state_request_locked();
  void ask_state_locked(s_client& client);
  void drop_idle_sessions_locked(unsigned elapsed_ms);
  // False when the newcomer is refused.
  bool make_room_locked(const std::string& newcomer);
  void heard_announce_locked(const std::string& sender);
  void heard_for_check_locked(const std::string& sender);
  void warn_of_newcomer_locked(const std::string& sender);
  void served_locked();
  s_announce_watch::e_role watch_role_locked() const;
  bool open_reader_locked();
  // `on_connection`: it came on the client's own connection, where only
  // its server's state is believed.
  void take_frame_locked(uint32_t type, std::span<const uint8_t> payload, bool on_connection);
  void take_request_locked(s_session_entry& entry);
  void multicast_locked(s_proto::i_packet& packet);
  void share_state_locked(s_proto::i_packet& packet);
  s_session_entry* find_session_locked(const s_session& session);
  // With m_role_lock held and m_lock not: a probed announcer is followed
  // instead of `was`; this station's roles end, its client starts toward it.
  void follow_other_server(const std::string& address, const std::string& was, t_events& events);

  const i_ms_clock& m_clock;
  const s_keepalive m_keepalive;
  // First: the transports' sockets use its context, so it goes last.
  std::unique_ptr<s_io_thread> m_io;

  std::mutex m_role_lock;                          // guards the two fields that follow; role changes
  bool m_sss1_subscribed = false;                  // m_role_lock
  std::vector<s_packet_filter_entry> m_subscribed; // the filter as the store has it; m_role_lock

  std::recursive_mutex m_raise_lock; // one thread raises at a time (a handler may raise again)
  std::mutex m_lock;                 // guards what follows (the class comment)
  std::deque<s_event> m_unraised;
  s_ridivi_config m_config;
  std::vector<s_session_entry> m_sessions;
  s_session_openings m_openings; // whose sessions come and go
  std::shared_ptr<s_multicast_reader> m_reader;
  std::shared_ptr<s_multicast_sender> m_sender;
  std::shared_ptr<s_session_acceptor> m_acceptor;
  std::shared_ptr<s_client> m_client;
  s_input_logs m_logs;
  s_ridivi_reader_packet m_group_frames;
  std::unique_ptr<s_ridivi_reader_packet> m_client_frames; // the client connection's
  std::vector<s_trial> m_trials;               // at most the choice's capacity; none while a client is
  s_announce_watch m_watch;                    // whose announce is gone by: the server's address, or none
  s_announcer_choice m_announcers;             // whom a client that follows none tries next
  std::string m_last_followed;                 // the last address followed, for the log
  std::unique_ptr<i_server_probe> m_own_probe; // the network's, unless a test gave one
  i_server_probe* m_probe = nullptr;
  s_ridivi_writer m_writer;
  uint32_t m_state_word = 0;
  uint8_t m_send_gate = 0;
  unsigned m_announce_ms = 0;
  unsigned m_silence_ms = 0;
  unsigned m_listened_ms = 0;      // since "begin_work", up to listen_first_ms
  unsigned m_state_wait_ms = 0;    // since the client started without the state, in ms
  unsigned m_state_wait_ticks = 0; // and in ticks
  uint64_t m_last_request_ms = 0;
  bool m_request_taken = false;      // a request has been put, at m_last_request_ms
  std::vector<uint8_t> m_last_state; // the frame of the state last sent, for requests not passed on
  bool m_begun = false;              // "begin_work" was given
  std::vector<std::string> m_heard;  // announcers heard for the next check, at most the choice's capacity
  unsigned m_held_checks = 0;        // checks in a row that heard only announcers that failed this station
  std::string m_held_by;             // the announcer a station that does not serve waits for
  // Other servers a forced server has named to its owner while it serves,
  // each once; at most the choice's capacity.
  std::vector<std::string> m_others_told;
  bool m_server_state_known = false;
  bool m_client_connected = false; // the client's connection is made, until it stops
  bool m_own_sounders = false;     // "own_sounders"
  uint64_t m_lines_since_ms = 0;   // a served client: its state's or its last echo line's time
  s_line_pace m_line_pace;         // and the pace of its lines
  uint64_t m_frames_lost_seen = 0; // the server's frames lost on the way, at the last line
  bool m_spared = false;           // a served client kept its server through a check without its announce
  enum class e_lines_told : uint8_t { none, lines, no_lines };
  e_lines_told m_lines_told = e_lines_told::none; // what a served client last said of its lines
};

} // namespace s_core::s_devices
