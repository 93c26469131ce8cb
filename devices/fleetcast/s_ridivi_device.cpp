#include "devices/fleetcast/s_ridivi_device.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "devices/fleetcast/ridivi_frame.h"
#include "devices/fleetcast/s_client.h"
#include "devices/fleetcast/s_io_thread.h"
#include "devices/fleetcast/s_multicast_reader.h"
#include "devices/fleetcast/s_multicast_sender.h"
#include "devices/fleetcast/s_server_probe.h"
#include "devices/fleetcast/s_session.h"
#include "devices/fleetcast/s_session_acceptor.h"
#include "shared/packet_types.h"
#include "shared/s_variant.h"

namespace s_core::s_devices {
namespace {

using namespace s_proto::packet_type;

// Every station has its own clock: time and date from a PC clock stay home.
bool is_own_clock(s_proto::i_packet& packet) {
  const uint32_t type = packet.get_type();
  if (type == tme1.code)
    return static_cast<const s_data::s_time_struct*>(packet.get_data())->talker == L"SD";
  if (type == dat1.code)
    return static_cast<const s_data::s_date_struct*>(packet.get_data())->talker == L"SD";
  return false;
}

} // namespace

s_ridivi_device::s_input_logs::s_input_logs(const i_ms_clock& clock)
    : server_frames(clock), session_frames(clock), packets(clock), strangers(clock), sessions_opened(clock),
      sessions_closed(clock), refusals(clock), connects(clock), disconnects(clock), connect_failures(clock),
      requests(clock), announcers(clock), followed(clock), refused_probes(clock), own_announces(clock),
      idle_sessions(clock), quiet_sessions(clock), no_state(clock), early_closes(clock), no_lines(clock),
      held(clock), turned_away(clock) {}

void s_ridivi_device::s_input_logs::flush() {
  server_frames.flush();
  session_frames.flush();
  for (s_input_log_limiter* log :
       {&packets,       &strangers,        &sessions_opened, &sessions_closed, &refusals,     &connects,
        &disconnects,   &connect_failures, &requests,        &announcers,      &followed,     &refused_probes,
        &own_announces, &idle_sessions,    &quiet_sessions,  &no_state,        &early_closes, &no_lines,
        &held,          &turned_away})
    log->flush();
}

s_ridivi_device::s_ridivi_device(const i_ms_clock& clock, s_keepalive keepalive, i_server_probe* probe)
    : m_clock(clock), m_keepalive(keepalive), m_io(std::make_unique<s_io_thread>()), m_logs(clock),
      m_group_frames(e_ridivi_stream::datagrams, m_logs.server_frames, clock),
      m_own_probe(probe ? nullptr : std::make_unique<s_server_probe>(m_io->context(), *this)),
      m_probe(probe ? probe : m_own_probe.get()) {}

s_ridivi_device::~s_ridivi_device() {
  {
    std::lock_guard<std::mutex> role(m_role_lock);
    if (m_sss1_subscribed && storage())
      storage()->remove_listener(sss1.code, this);
    m_sss1_subscribed = false;
    unsubscribe_filter();
  }
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_probe->stop();
  }
  // From here no transport calls the device: what is still queued for the
  // I/O thread is destroyed with its context.
  m_io->stop();
  t_events events(m_unraised);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    close_sender_locked();
    if (m_reader)
      m_reader->close();
    m_reader.reset();
    close_server_locked(events);
    stop_client_locked(events);
  }
  raise();
}

void s_ridivi_device::raise() {
  std::lock_guard<std::recursive_mutex> order(m_raise_lock);
  for (;;) {
    s_event event;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (m_unraised.empty())
        return;
      event = std::move(m_unraised.front());
      m_unraised.pop_front();
    }
    if (event.text.empty()) {
      notify(event.name, nullptr);
    } else {
      s_variant value;
      value.set_wstring(event.text.c_str());
      notify(event.name, &value);
    }
  }
}

void s_ridivi_device::apply_config() {
  s_ridivi_config config = read_ridivi_config(entry().node);
  std::lock_guard<std::mutex> hold(m_lock);
  m_config = std::move(config);
}

bool s_ridivi_device::set_param(const wchar_t* name, s_variant* value) {
  const std::wstring_view n = name ? name : L"";
  if (n == L"begin_work")
    return begin_work();
  if (n == L"start_server_manually")
    return start_server_manually();
  if (n == L"stop") {
    stop_sending();
    return true;
  }
  if (n == L"own_sounders") {
    // Taken at the next tick: the role comes with its events from there.
    std::lock_guard<std::mutex> hold(m_lock);
    m_own_sounders = value && ((value->kind == var_bool && value->value.b) ||
                               (value->kind == var_uchar && value->value.uc != 0));
    return true;
  }
  if (n == L"only_client_role") {
    std::lock_guard<std::mutex> hold(m_lock);
    m_config.role_server = false;
    m_config.forced_start = false;
    return true;
  }
  return refuse_unknown_param(name);
}

// "may_serve": whether the station may take the server's role (a bool);
// "serves_own_sounders": whether own transceivers that answer give it the
// role (forced start), so its owner lets them answer before any role is
// settled.
bool s_ridivi_device::get_param(const wchar_t* name, s_variant* value) {
  const std::wstring_view asked = name ? std::wstring_view(name) : std::wstring_view();
  if (value && (asked == L"may_serve" || asked == L"serves_own_sounders")) {
    std::lock_guard<std::mutex> hold(m_lock);
    value->set_bool(m_config.role_server && (asked == L"may_serve" || m_config.forced_start));
    return true;
  }
  return refuse_unknown_param(name);
}

// Listening to the group; a reader that cannot be made now is tried again at
// every silence check.
bool s_ridivi_device::begin_work() {
  std::lock_guard<std::mutex> role(m_role_lock);
  bool listening = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_begun = true;
    listening = m_reader || open_reader_locked();
  }
  if (!m_sss1_subscribed && storage()) {
    storage()->add_listener(sss1.code, this, 0xFFFFFFFFu);
    m_sss1_subscribed = true;
  }
  return listening;
}

bool s_ridivi_device::start_server_manually() {
  t_events events(m_unraised);
  bool started = false;
  {
    std::lock_guard<std::mutex> role(m_role_lock);
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (m_acceptor)
        return true;
      if (!m_config.role_server)
        return false;
    }
    started = start_server(events);
  }
  raise();
  return started;
}

// "stop": the group hears nothing more from this station; reader, client and
// sessions stay.
void s_ridivi_device::stop_sending() {
  std::lock_guard<std::mutex> role(m_role_lock);
  if (m_sss1_subscribed && storage())
    storage()->remove_listener(sss1.code, this);
  m_sss1_subscribed = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    close_sender_locked();
  }
  unsubscribe_filter();
}

bool s_ridivi_device::open_reader_locked() {
  const char* listen = m_config.group_address.find(':') == std::string::npos ? "0.0.0.0" : "::";
  m_reader =
      s_multicast_reader::create(listen, *this, m_io->context(), m_config.group_address, m_config.group_port);
  return m_reader != nullptr;
}

void s_ridivi_device::subscribe_filter() {
  s_proto::i_storage_packets* store = storage();
  if (!store || !m_subscribed.empty())
    return;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    for (const s_ridivi_filter_entry& entry : m_config.filter)
      m_subscribed.push_back(entry.id);
  }
  for (const s_packet_filter_entry& id : m_subscribed)
    store->add_listener(id.value, this, id.mask);
}

void s_ridivi_device::unsubscribe_filter() {
  if (s_proto::i_storage_packets* store = storage())
    for (const s_packet_filter_entry& id : m_subscribed)
      store->remove_listener(id.value, this);
  m_subscribed.clear();
}

bool s_ridivi_device::start_server(t_events& events) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_acceptor)
      return true;
  }
  subscribe_filter();
  bool started = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_sender)
      m_sender = s_multicast_sender::create(m_config.group_address, m_io->context(), m_config.group_port);
    if (m_sender) {
      m_acceptor = s_session_acceptor::create(m_config.server_port, m_io->context(), *this, m_keepalive);
      if (!m_acceptor)
        close_sender_locked();
    }
    started = m_acceptor != nullptr;
    if (started) {
      // Its own announces come back from this address: nobody else's are
      // gone by while it serves.
      if (!m_sender->source_address().empty())
        m_watch.follow(m_sender->source_address());
      m_send_gate = 1;
      m_announce_ms = 0;
      m_held_checks = 0;
      m_heard.clear();
      events.push_back(L"ridivi_server_started");
    }
  }
  if (!started)
    unsubscribe_filter();
  return started;
}

void s_ridivi_device::stop_server(t_events& events) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    close_server_locked(events);
    close_sender_locked();
  }
  unsubscribe_filter();
}

void s_ridivi_device::close_server_locked(t_events& events) {
  if (!m_acceptor)
    return;
  for (s_session_entry& entry : m_sessions)
    entry.session->close();
  m_sessions.clear();
  m_last_state.clear(); // the next sessions' server answers anew
  m_send_gate = 0;
  m_others_told.clear();
  m_watch.follow({});
  m_acceptor->close();
  m_acceptor.reset();
  events.push_back(L"ridivi_server_stopped");
}

bool s_ridivi_device::close_sender_locked() {
  if (!m_sender)
    return false;
  m_sender->close();
  m_sender.reset();
  return true;
}

void s_ridivi_device::start_client_locked(t_events& events) {
  if (m_watch.followed().empty())
    return;
  m_client_frames =
      std::make_unique<s_ridivi_reader_packet>(e_ridivi_stream::bytes, m_logs.server_frames, m_clock);
  m_client = s_client::create(*this, m_io->context(), m_watch.followed(),
                              std::to_string(m_config.server_port), m_keepalive);
  if (m_client)
    events.push_back(L"ridivi_client_started");
}

void s_ridivi_device::stop_client_locked(t_events& events) {
  if (!m_client && m_trials.empty())
    return;
  for (s_trial& trial : m_trials)
    trial.client->close();
  m_trials.clear();
  m_server_state_known = false;
  m_client_connected = false;
  m_lines_since_ms = 0;
  m_line_pace.reset();
  m_spared = false;
  m_lines_told = e_lines_told::none;
  m_state_wait_ms = 0;
  m_state_wait_ticks = 0;
  m_watch.follow({});
  m_group_frames.reset(); // a frame cut short by the old server is not the new one's
  if (m_client)
    m_client->close();
  m_client.reset();
  events.push_back(L"ridivi_client_stopped");
}

// A server is being heard: without a client, try the announcers (those that
// failed before only at a check); with one, ask for the state, which also
// tells the server that this client is still there. Nothing is asked before
// the connection is made.
void s_ridivi_device::client_upkeep_locked(t_events& events) {
  if (!m_client)
    return try_announcers_locked(false, events);
  // Until the state comes the ticks ask (see wait_for_state_locked).
  if (m_server_state_known || m_state_word == 1)
    send_state_request_locked();
}

// Connects to every announcer at once, the likeliest first, and to each one
// heard later while none has served: the first whose state comes on its own
// connection becomes the client's server, so peers that accept and stay
// silent, or put states on the group, cost a client no more than one wait
// for a state, however many they are.
void s_ridivi_device::try_announcers_locked(bool untried_only, t_events& events) {
  if (m_client || m_acceptor || m_listened_ms < listen_first_ms || serves_its_own_locked())
    return;
  const bool first = m_trials.empty();
  for (const std::string& address : m_announcers.ranked(untried_only)) {
    if (m_trials.size() >= s_announcer_choice::capacity)
      break;
    if (std::any_of(m_trials.begin(), m_trials.end(), [&](const s_trial& t) { return t.address == address; }))
      continue;
    std::shared_ptr<s_client> client =
        s_client::create(*this, m_io->context(), address, std::to_string(m_config.server_port), m_keepalive);
    if (!client) {
      m_announcers.failed(address);
      continue;
    }
    m_trials.push_back(
        {address, std::move(client),
         std::make_unique<s_ridivi_reader_packet>(e_ridivi_stream::bytes, m_logs.server_frames, m_clock)});
  }
  if (first && !m_trials.empty())
    events.push_back(L"ridivi_client_started");
}

// A client without the server's state asks for it at every tick once
// connected; a server that has not sent it within state_wait_ms (and as many
// ticks) of the client's start is given up, so that one that never answers
// the connection, or accepts it and stays silent, holds no client.
void s_ridivi_device::wait_for_state_locked(unsigned elapsed_ms, t_events& events) {
  wait_for_trials_locked(elapsed_ms, events);
  if (!m_client || m_server_state_known || m_state_word == 1)
    return;
  m_state_wait_ms = unsigned(std::min<uint64_t>(uint64_t(m_state_wait_ms) + elapsed_ms, state_wait_ms));
  ++m_state_wait_ticks;
  if (m_state_wait_ms < state_wait_ms || m_state_wait_ticks < state_wait_ticks)
    return send_state_request_locked();
  if (m_client_connected)
    m_logs.no_state.log_f(s_logger::WARNING,
                          L"Network sharing: the server %S has sent no state within %u s; its connection is "
                          L"given up",
                          m_watch.followed().c_str(), state_wait_ms / 1000);
  else
    m_logs.no_state.log_f(
        s_logger::WARNING,
        L"Network sharing: the server %S has not answered the connection within %u s; it is "
        L"given up",
        m_watch.followed().c_str(), state_wait_ms / 1000);
  m_announcers.failed(m_watch.followed());
  stop_client_locked(events);
}

// As wait_for_state_locked, for each announcer tried.
void s_ridivi_device::wait_for_trials_locked(unsigned elapsed_ms, t_events& events) {
  if (m_state_word == 1)
    return;
  for (auto trial = m_trials.begin(); trial != m_trials.end();) {
    trial->waited_ms = unsigned(std::min<uint64_t>(uint64_t(trial->waited_ms) + elapsed_ms, state_wait_ms));
    ++trial->ticks;
    if (trial->waited_ms < state_wait_ms || trial->ticks < state_wait_ticks) {
      if (trial->connected)
        ask_state_locked(*trial->client);
      ++trial;
      continue;
    }
    if (trial->connected)
      m_logs.no_state.log_f(
          s_logger::WARNING,
          L"Network sharing: the server %S has sent no state within %u s; its connection is "
          L"given up",
          trial->address.c_str(), state_wait_ms / 1000);
    else
      m_logs.no_state.log_f(s_logger::WARNING,
                            L"Network sharing: the server %S has not answered the connection within %u s; it "
                            L"is given up",
                            trial->address.c_str(), state_wait_ms / 1000);
    m_announcers.failed(trial->address);
    const size_t at = size_t(trial - m_trials.begin());
    end_trial_locked(trial, events);
    trial = m_trials.begin() + std::ptrdiff_t(std::min(at, m_trials.size()));
  }
}

void s_ridivi_device::end_trial_locked(std::vector<s_trial>::iterator trial, t_events& events) {
  trial->client->close();
  m_trials.erase(trial);
  if (m_trials.empty() && !m_client)
    events.push_back(L"ridivi_client_stopped");
}

std::vector<s_ridivi_device::s_trial>::iterator s_ridivi_device::find_trial_locked(const s_client& client) {
  return std::find_if(m_trials.begin(), m_trials.end(),
                      [&](const s_trial& t) { return t.client.get() == &client; });
}

bool s_ridivi_device::serves_its_own_locked() const {
  return m_config.role_server && m_config.forced_start && m_own_sounders;
}

// Lines, not a state, prove that a server serves: a served client that
// takes echo lines says when they stop (about three periods of them, as a
// local transceiver's loss is told) and when they come back, and gives up a
// server that sends none, whether or not it pings by its state (a station
// with no transceivers of its own has nothing to ping), once its loss is
// told and lines_wait_ms have passed, and only for another announcer likely
// to serve lines: one whose lines are on the group, or, from a server that
// has sent none at all, one that has not failed this station. So a server
// whose ship stops pinging a while keeps its clients beside a laptop that
// announces; one that is the only one heard keeps its client, which says
// it has no lines; a cable pulled for a few seconds costs no connection
// (check_locked).
void s_ridivi_device::watch_lines_locked(t_events& events) {
  if (!m_server_state_known || !ridivi_filter_takes_echo_lines(m_config.filter))
    return;
  const uint64_t now = m_clock.now_ms();
  const uint64_t lineless = now > m_lines_since_ms ? now - m_lines_since_ms : 0;
  const std::string& server = m_watch.followed();
  if (m_lines_told != e_lines_told::no_lines) {
    if (lineless < m_line_pace.loss_after_ms())
      return;
    m_lines_told = e_lines_told::no_lines;
    events.push_back(L"ridivi_client_no_lines", std::wstring(server.begin(), server.end()));
  }
  if (lineless < lines_wait_ms || !m_announcers.another_serves_lines(server, !m_line_pace.any()))
    return;
  m_logs.no_lines.log_f(s_logger::WARNING,
                        L"Network sharing: the server %S has sent no echo line for %u s while another "
                        L"announces; it is given up",
                        server.c_str(), unsigned(lineless / 1000));
  m_announcers.sent_no_lines(server);
  stop_client_locked(events);
}

void s_ridivi_device::line_came_locked() {
  m_lines_since_ms = m_clock.now_ms();
  // The server's frames lost on the way since the last line: its gap is no
  // period of the lines.
  const uint64_t lost =
      m_logs.server_frames.checksum.occurrences() + m_logs.server_frames.incomplete.occurrences();
  m_line_pace.line(m_lines_since_ms, lost != m_frames_lost_seen);
  m_frames_lost_seen = lost;
  if (m_lines_told == e_lines_told::lines)
    return;
  m_lines_told = e_lines_told::lines;
  const std::string& server = m_watch.followed();
  m_unraised.push_back({L"ridivi_client_lines", std::wstring(server.begin(), server.end())});
}

// Asked on the connection at once when connected (a server drops a session
// that does not ask soon, even when the state has come on the group
// meanwhile), then at every tick until the state comes and at every check
// after.
void s_ridivi_device::send_state_request_locked() {
  if (m_client)
    ask_state_locked(*m_client);
}

void s_ridivi_device::ask_state_locked(s_client& client) {
  if (!client.is_open())
    return;
  s_proto::i_packet* request = s_proto::create_packet(ssr1.code, s_proto::generate_timestamp(), nullptr, 0);
  if (!request)
    return;
  const std::span<const uint8_t> frame = m_writer.write(*request);
  if (!frame.empty())
    client.send(frame.data(), frame.size(), false);
  request->release();
}

void s_ridivi_device::tick(unsigned elapsed_ms) {
  t_events events(m_unraised);
  {
    std::lock_guard<std::mutex> role(m_role_lock);
    bool take_server_role = false;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_logs.flush();
      if (m_sender)
        m_sender->flush_log();
      if (m_watch.tick(elapsed_ms, watch_role_locked()))
        m_probe->probe(m_watch.candidate(), m_config.server_port, m_acceptor != nullptr);
      m_announcers.tick(elapsed_ms);
      if (m_begun)
        m_listened_ms = std::min(listen_first_ms, m_listened_ms + std::min(elapsed_ms, listen_first_ms));
      if (m_acceptor) {
        drop_idle_sessions_locked(elapsed_ms);
        m_openings.tick(elapsed_ms);
        m_announce_ms += elapsed_ms;
        if (m_announce_ms >= announce_period_ms) {
          if (m_sender)
            m_sender->send(ridivi_announce.data(), ridivi_announce.size(), false);
          m_announce_ms = 0;
        }
      } else if (m_begun && serves_its_own_locked()) {
        // Its own transceivers are its to serve, whatever else announces:
        // no wait for the check, no client.
        stop_client_locked(events);
        m_silence_ms = 0;
        take_server_role = true;
      } else if (m_begun) {
        wait_for_state_locked(elapsed_ms, events);
        watch_lines_locked(events);
        // Those that have not failed yet are tried at once.
        try_announcers_locked(true, events);
        m_silence_ms += elapsed_ms;
        if (m_silence_ms >= silence_limit_ms) {
          m_silence_ms = 0;
          take_server_role = check_locked(events);
        }
      }
    }
    if (take_server_role)
      start_server(events);
  }
  raise();
}

// A server heard keeps the station its client (it is tried, or asked for
// the state). Announcers that have failed this station are tried again, but
// hold a station that may serve from its role only for held_checks_limit
// checks: then it is offered the role while they are still tried, or, with
// forced start, lets its client go and takes it, as after silence. A station
// that may serve tells its owner at every check which announcer it waits
// for (none: none announces).
bool s_ridivi_device::check_locked(t_events& events) {
  if (!m_reader)
    open_reader_locked();
  bool heard = false, heard_failed = false;
  for (const std::string& address : m_heard)
    (m_announcers.has_failed(address) ? heard_failed : heard) = true;
  if (heard)
    m_held_checks = 0;
  else if (heard_failed)
    m_held_checks = std::min(m_held_checks + 1, held_checks_limit);
  // The one named stays while it is heard, so the owner's word stays.
  if (std::find(m_heard.begin(), m_heard.end(), m_held_by) == m_heard.end())
    m_held_by = m_heard.empty() ? std::string() : m_heard.front();
  m_heard.clear();
  const std::string& held_by = m_held_by;
  const bool may_serve = m_config.role_server;
  const bool held_long = may_serve && m_held_checks >= held_checks_limit;
  // A served client whose connection is up keeps its server through one
  // check without its announce: a cable pulled for a few seconds costs no
  // connection, and the lines resume on it. Two in a row let it go.
  const bool spared_before = m_spared;
  const bool spared =
      !heard && !heard_failed && !spared_before && m_server_state_known && m_client && m_client->is_open();
  m_spared = spared;
  bool take_role = false;
  if (heard || spared || (heard_failed && !(held_long && m_config.forced_start))) {
    client_upkeep_locked(events);
    if (!heard && held_long)
      events.push_back(L"ridivi_can_start_server");
  } else {
    if (heard_failed)
      m_logs.held.log_f(
          s_logger::WARNING,
          L"Network sharing: %S announces a server but has not served this station for %u checks; "
          L"this station takes the server's role",
          held_by.c_str(), held_checks_limit);
    else if (m_client_connected)
      s_logger::log_f(L"Network sharing: the server %S has not announced itself for %u s, its connection is "
                      L"given up",
                      L"", 0, s_logger::WARNING, m_watch.followed().c_str(),
                      (spared_before ? 2 : 1) * silence_limit_ms / 1000);
    stop_client_locked(events);
    take_role = may_serve && m_config.forced_start;
    if (may_serve && !take_role)
      events.push_back(L"ridivi_can_start_server");
  }
  if (may_serve && !take_role && !m_server_state_known)
    events.push_back(L"ridivi_awaited_server", std::wstring(held_by.begin(), held_by.end()));
  return take_role;
}

s_announce_watch::e_role s_ridivi_device::watch_role_locked() const {
  using e_role = s_announce_watch::e_role;
  if (!m_acceptor)
    return e_role::client;
  return m_config.forced_start ? e_role::forced_server : e_role::server;
}

// Sessions that never asked, or asked and then fell silent, are let go;
// those served earn their protection.
void s_ridivi_device::drop_idle_sessions_locked(unsigned elapsed_ms) {
  std::erase_if(m_sessions, [&](s_session_entry& entry) {
    if (entry.served)
      entry.served_ms =
          unsigned(std::min<uint64_t>(uint64_t(entry.served_ms) + elapsed_ms, protection_earned_ms));
    const unsigned limit = entry.requests == 0 ? session_request_limit_ms : session_quiet_limit_ms;
    entry.waited_ms = unsigned(std::min<uint64_t>(uint64_t(entry.waited_ms) + elapsed_ms, limit));
    if (entry.waited_ms < limit)
      return false;
    entry.session->close();
    if (entry.requests == 0)
      m_logs.idle_sessions.log_f(s_logger::WARNING,
                                 L"Network sharing: session from %S dropped, no state request within %u s",
                                 entry.session->remote_address().c_str(), limit / 1000);
    else
      m_logs.quiet_sessions.log_f(s_logger::WARNING,
                                  L"Network sharing: session from %S dropped, no state request for %u s",
                                  entry.session->remote_address().c_str(), limit / 1000);
    return true;
  });
}

void s_ridivi_device::multicast_locked(s_proto::i_packet& packet) {
  const std::span<const uint8_t> frame = m_writer.write(packet);
  if (!frame.empty())
    m_sender->send(frame.data(), frame.size(), is_echo_line_type(packet.get_type()));
}

// The state goes on every session, whoever asked: a client believes only a
// state on its own connection. The group has it too, for clients that take
// it from there.
void s_ridivi_device::share_state_locked(s_proto::i_packet& packet) {
  const std::span<const uint8_t> frame = m_writer.write(packet);
  if (frame.empty())
    return;
  m_sender->send(frame.data(), frame.size(), false);
  m_last_state.assign(frame.begin(), frame.end());
  for (s_session_entry& entry : m_sessions) {
    entry.session->send(frame.data(), frame.size(), false);
    entry.served = true;
  }
}

void s_ridivi_device::on_packet(s_proto::i_packet* packet) {
  if (!packet)
    return;
  std::lock_guard<std::mutex> hold(m_lock);
  if (packet->get_type() == sss1.code) {
    const auto& state = *static_cast<const s_data::s_server_state_struct*>(packet->get_data());
    if (state.remote)
      return;
    m_state_word = state.state;
    m_send_gate = state.gate;
    if (m_sender && !m_sessions.empty())
      share_state_locked(*packet);
    return;
  }
  // A station that is also a client shares only while it works itself.
  if (!m_sender || m_sessions.empty() || (m_client && m_send_gate == 0) || is_own_clock(*packet))
    return;
  multicast_locked(*packet);
}

} // namespace s_core::s_devices
