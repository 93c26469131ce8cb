// What other stations send: the group's announces and frames, sessions of
// client stations, and the connection to the server.
#include <algorithm>
#include <map>
#include <new>
#include <tuple>

#include "devices/fleetcast/ridivi_frame.h"
#include "devices/fleetcast/s_client.h"
#include "devices/fleetcast/s_ridivi_device.h"
#include "devices/fleetcast/s_server_probe.h"
#include "devices/fleetcast/s_session.h"
#include "shared/packet_types.h"

namespace s_core::s_devices {
namespace {

using namespace s_proto::packet_type;

} // namespace

// The group carries no proof of a sender: frames are taken only from the
// server whose session is up, and only from its address.
void s_ridivi_device::on_datagram(const uint8_t* data, size_t size, const std::string& sender) {
  if (take_datagram(data, size, sender))
    raise();
}

bool s_ridivi_device::take_datagram(const uint8_t* data, size_t size, const std::string& sender) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (is_ridivi_announce(data, size)) {
    heard_announce_locked(sender);
    return !m_unraised.empty();
  }
  const std::span<const uint8_t> datagram(data, size);
  if (!m_acceptor)
    credit_frame_locked(datagram, sender);
  if (m_sender || !m_client_connected || m_state_word == 1)
    return false;
  if (sender != m_watch.followed()) {
    m_logs.strangers.log_f(s_logger::WARNING, L"Network sharing: frame from %S ignored, the server is %S",
                           sender.c_str(), m_watch.followed().c_str());
    return false;
  }
  std::span<const uint8_t> rest = datagram;
  while (m_group_frames.feed(rest))
    take_frame_locked(m_group_frames.type(), m_group_frames.payload(), false);
  return !m_unraised.empty();
}

// What ranks an announcer for a client that follows none: whole frames that
// pass their checks, its echo lines and its state above all (a line longer
// than a datagram by its first piece). Junk from its address counts for
// nothing.
void s_ridivi_device::credit_frame_locked(std::span<const uint8_t> datagram, const std::string& sender) {
  uint32_t type = 0;
  if (begins_ridivi_echo_line(datagram))
    return m_announcers.sent_line(sender);
  if (!is_whole_ridivi_frame(datagram, type))
    return;
  if (type == sss1.code)
    m_announcers.sent_state(sender);
  else if (is_echo_line_type(type))
    m_announcers.sent_line(sender);
  else
    m_announcers.sent_frame(sender);
}

// Whose announce it is decides nothing at once: a client that follows none
// chooses at its ticks (see s_announcer_choice), others go by
// s_announce_watch. For the check any announce counts while no server is
// followed, then only the followed one's (check_locked tells those that
// have failed this station from the others).
void s_ridivi_device::heard_announce_locked(const std::string& sender) {
  m_announcers.heard(sender);
  if (!m_acceptor && m_watch.followed().empty())
    return heard_for_check_locked(sender);
  // A server's own announces come from another address once one is added
  // to its host: its machine, asked afresh, knows its own.
  if (m_acceptor && sender != m_watch.followed() && sender != m_watch.candidate() && is_own_address(sender)) {
    m_logs.own_announces.log_f(
        s_logger::INFO, L"Network sharing: announces from %S, an address of this station, are not followed",
        sender.c_str());
    return;
  }
  switch (m_watch.heard(sender)) {
  case s_announce_watch::e_heard::first:
    if (!m_last_followed.empty() && m_last_followed != sender)
      m_logs.followed.log_f(s_logger::WARNING, L"Network sharing: the server announcing is now %S (was %S)",
                            sender.c_str(), m_last_followed.c_str());
    m_last_followed = sender;
    return heard_for_check_locked(sender);
  case s_announce_watch::e_heard::newcomer: return warn_of_newcomer_locked(sender);
  case s_announce_watch::e_heard::followed: return heard_for_check_locked(sender);
  case s_announce_watch::e_heard::candidate: return;
  }
}

// Only a station that does not serve checks. Bounded as the announcers
// are: a flood of new addresses adds nothing once the list is full (one
// announce heard is all a check needs of an address).
void s_ridivi_device::heard_for_check_locked(const std::string& sender) {
  if (!m_acceptor && m_heard.size() < s_announcer_choice::capacity &&
      std::find(m_heard.begin(), m_heard.end(), sender) == m_heard.end())
    m_heard.push_back(sender);
}

// Worded by what the station does: a forced server keeps its role, a server
// or a served client keeps its server until the newcomer has proved itself,
// and a client still trying an announcer tries the newcomer should that one
// fail.
void s_ridivi_device::warn_of_newcomer_locked(const std::string& sender) {
  const char* followed = m_watch.followed().c_str();
  if (m_acceptor && m_config.forced_start) {
    m_logs.announcers.log_f(
        s_logger::WARNING,
        L"Network sharing: %S announces a server as well; this station keeps the server's "
        L"role (forced start)",
        sender.c_str());
    // Said on screen too, once for each: its operator is to know that
    // clients may follow the other.
    if (m_others_told.size() < s_announcer_choice::capacity &&
        std::find(m_others_told.begin(), m_others_told.end(), sender) == m_others_told.end()) {
      m_others_told.push_back(sender);
      m_unraised.push_back({L"ridivi_other_server", std::wstring(sender.begin(), sender.end())});
    }
  } else if (m_acceptor || m_server_state_known)
    m_logs.announcers.log_f(s_logger::WARNING,
                            L"Network sharing: %S announces a server as well; %S is followed until the other "
                            L"has announced for %u s and accepts sessions",
                            sender.c_str(), followed, s_announce_watch::streak_needed_ms / 1000);
  else
    m_logs.announcers.log_f(s_logger::WARNING,
                            L"Network sharing: %S announces a server as well; it is tried should %S, tried "
                            L"now, not serve this station",
                            sender.c_str(), followed);
}

void s_ridivi_device::on_probe_answered(const std::string& address, e_probe_answer answer) {
  t_events events(m_unraised);
  {
    std::lock_guard<std::mutex> role(m_role_lock);
    std::string was;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (answer == e_probe_answer::refuses)
        m_logs.refused_probes.log_f(
            s_logger::WARNING,
            L"Network sharing: %S announces a server but accepts no session on port %u; not followed",
            address.c_str(), unsigned(m_config.server_port));
      else if (answer == e_probe_answer::own_address)
        m_logs.own_announces.log_f(
            s_logger::WARNING,
            L"Network sharing: announces from %S, an address of this station, are not followed",
            address.c_str());
      if (!m_watch.probed(address, answer == e_probe_answer::accepts))
        return;
      was = m_watch.followed();
    }
    follow_other_server(address, was, events);
  }
  raise();
}

void s_ridivi_device::follow_other_server(const std::string& address, const std::string& was,
                                          t_events& events) {
  stop_server(events);
  std::lock_guard<std::mutex> hold(m_lock);
  stop_client_locked(events);
  m_logs.followed.log_f(s_logger::WARNING,
                        L"Network sharing: following the server at %S, which has kept announcing and accepts "
                        L"sessions (was %S)",
                        address.c_str(), was.c_str());
  m_watch.follow(address);
  m_last_followed = address;
  start_client_locked(events);
}

// A frame from the server, on the group or on the connection: its state
// first, then the shared types the filter takes. Anybody can put a state on
// the group: only one on the client's connection answers it.
void s_ridivi_device::take_frame_locked(uint32_t type, std::span<const uint8_t> payload, bool on_connection) {
  s_proto::i_storage_packets* store = storage();
  if (!store)
    return;
  if (type == sss1.code
          ? !on_connection
          : !m_server_state_known || !ridivi_filter_accepts(m_config.filter, type, m_acceptor != nullptr))
    return;
  s_proto::i_packet* packet = nullptr;
  try {
    packet = make_packet_from_frame(type, payload);
    if (packet && type == sss1.code) {
      s_data::s_server_state_struct state =
          *static_cast<const s_data::s_server_state_struct*>(packet->get_data());
      state.remote = 1; // never shared again
      state.last_byte = 0;
      store->put_data(sss1, state, 0);
      if (!m_server_state_known)
        served_locked();
    } else if (packet) {
      // Its time is taken before the store shows it: whoever sees the line
      // there sees it counted too.
      if (is_echo_line_type(type))
        line_came_locked();
      store->put_packet(packet);
    }
  } catch (const std::bad_alloc&) {
    m_logs.packets.log_s(s_logger::ERROR, L"No memory for a shared packet, dropped");
  }
  if (packet)
    packet->release();
}

// The server's first state: the client is connected from now on, as far as
// the operator is told (a peer that accepts and sends nothing is only
// tried). It asks once more at once: to the server it is then a served
// client that keeps asking, whose place no newcomer takes.
void s_ridivi_device::served_locked() {
  m_announcers.served(m_watch.followed());
  m_server_state_known = true;
  m_lines_since_ms = m_clock.now_ms();
  m_held_checks = 0;
  send_state_request_locked();
  // The refusals held back while the server was away are told before its
  // return, not a minute after it.
  m_logs.connect_failures.close_burst();
  // At most once a connection, to a peer that sent a sound state: never a
  // flood of input.
  s_logger::log_f(L"Network sharing: connected to the server %S port %u", L"", 0, s_logger::INFO,
                  m_watch.followed().c_str(), unsigned(m_config.server_port));
  const std::string& server = m_watch.followed();
  m_unraised.push_back({L"ridivi_client_connected", std::wstring(server.begin(), server.end())});
}

s_ridivi_device::s_session_entry* s_ridivi_device::find_session_locked(const s_session& session) {
  const auto found = std::find_if(m_sessions.begin(), m_sessions.end(),
                                  [&](const s_session_entry& e) { return e.session.get() == &session; });
  return found == m_sessions.end() ? nullptr : &*found;
}

void s_ridivi_device::on_session_started(const std::shared_ptr<s_session>& session) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_acceptor) {
    session->close();
    return;
  }
  m_openings.opened(session->remote_address());
  if (!make_room_locked(session->remote_address())) {
    session->close();
    return;
  }
  try {
    m_sessions.push_back(
        {session, std::make_unique<s_ridivi_reader_packet>(e_ridivi_stream::bytes, m_logs.session_frames)});
  } catch (const std::bad_alloc&) {
    session->close();
    return;
  }
  m_logs.sessions_opened.log_s(s_logger::DEBUG, L"New session");
}

// A session keeps its place only while no newcomer needs it more: when the
// newcomer's address holds its share, its own oldest session goes; when the
// server is full, the oldest session of the address that holds the most (the
// newcomer's own when that holds as many). So peers that hold many sessions,
// or a station's sessions left over from before it restarted, never keep a
// client out, and a client from an address of its own is never dropped for
// one from an address that holds more. A served client that keeps asking
// (the state went out while it was connected, and it asked twice: clients
// ask when connected, once more when the state comes, and at every check)
// is never let go for a newcomer: when only such sessions are in reach, the newcomer is
// refused, so peers that come and go, from however many addresses, never
// displace one.
bool s_ridivi_device::make_room_locked(const std::string& newcomer) {
  std::map<std::string, size_t> held;
  for (const s_session_entry& e : m_sessions)
    ++held[e.session->remote_address()];
  const size_t own = held[newcomer];
  if (own < sessions_per_address && m_sessions.size() < session_limit)
    return true;
  const bool own_share = own >= sessions_per_address;
  const auto may_go = [&](const s_session_entry& e) {
    return !e.keeps_asking() && (!own_share || e.session->remote_address() == newcomer);
  };
  // The address that holds the most goes first, the newcomer's own among
  // equals, then the one that has opened the most sessions lately. The list
  // is in the order the sessions came: the first one found is the oldest
  // among its equals.
  const auto rank = [&](const s_session_entry& e) {
    const std::string& address = e.session->remote_address();
    return std::make_tuple(held[address], address == newcomer, m_openings.count(address));
  };
  auto victim = m_sessions.end();
  for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
    if (may_go(*it) && (victim == m_sessions.end() || rank(*it) > rank(*victim)))
      victim = it;
  if (victim == m_sessions.end()) {
    m_logs.turned_away.log_f(s_logger::WARNING,
                             own_share
                                 ? L"Client %S dropped, %u sessions from that address are connected, each "
                                   L"a served client that keeps asking"
                                 : L"Client dropped, because too many alowed clients yet connected: %S "
                                   L"refused, each of the %u sessions is a served client that keeps asking",
                             newcomer.c_str(), unsigned(own_share ? own : session_limit));
    return false;
  }
  const std::string address = victim->session->remote_address();
  victim->session->close();
  m_sessions.erase(victim);
  if (own_share)
    m_logs.refusals.log_f(
        s_logger::WARNING,
        L"Client %S dropped, %u sessions from that address are connected: its oldest session "
        L"makes room for a new one",
        newcomer.c_str(), unsigned(own));
  else
    m_logs.refusals.log_f(
        s_logger::WARNING,
        L"Client dropped, because too many alowed clients yet connected: the oldest session "
        L"of %S (%u of %u) makes room for %S",
        address.c_str(), unsigned(held[address]), unsigned(session_limit), newcomer.c_str());
  return true;
}

void s_ridivi_device::on_session_closed(s_session& session) {
  std::lock_guard<std::mutex> hold(m_lock);
  s_session_entry* entry = find_session_locked(session);
  if (!entry)
    return;
  entry->session->close();
  m_sessions.erase(m_sessions.begin() + (entry - m_sessions.data()));
  m_logs.sessions_closed.log_s(s_logger::DEBUG, L"Session close");
}

// Clients send only state requests; anything else on a session is dropped.
void s_ridivi_device::on_session_data(s_session& session, const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> hold(m_lock);
  s_session_entry* entry = find_session_locked(session);
  if (!entry)
    return;
  std::span<const uint8_t> rest(data, size);
  while (entry->frames->feed(rest))
    if (entry->frames->type() == ssr1.code) {
      entry->requests = uint8_t(std::min(entry->requests + 1, 2));
      entry->waited_ms = 0;
      take_request_locked(*entry);
    }
}

// Every request makes the application share its state: one a second is
// enough for any number of clients. A request not passed on is answered at
// once with the state last shared, and by the one its predecessor brings.
void s_ridivi_device::take_request_locked(s_session_entry& entry) {
  s_proto::i_storage_packets* store = storage();
  const uint64_t now = m_clock.now_ms();
  if (!store)
    return;
  if (m_request_taken && now - m_last_request_ms < request_interval_ms) {
    m_logs.requests.log_s(s_logger::DEBUG, L"Network sharing: state request within a second of the last one, "
                                           L"not passed on");
    if (!m_last_state.empty()) {
      entry.session->send(m_last_state.data(), m_last_state.size(), false);
      entry.served = true;
    }
    return;
  }
  s_proto::i_packet* packet = make_packet_from_frame(ssr1.code, entry.frames->payload());
  if (!packet)
    return;
  store->put_data(ssr1, *static_cast<const s_data::s_server_state_request_struct*>(packet->get_data()), 0);
  packet->release();
  m_request_taken = true;
  m_last_request_ms = now;
}

// Accepted: asked for the state at once. The client counts as connected
// only once the state has come (served_locked).
void s_ridivi_device::on_connected(s_client& client) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (&client != m_client.get()) {
    const auto trial = find_trial_locked(client);
    if (trial == m_trials.end())
      return;
    trial->connected = true;
    m_logs.connects.log_s(s_logger::DEBUG, L"Client connected");
    return ask_state_locked(client);
  }
  m_client_connected = true;
  m_logs.connects.log_s(s_logger::DEBUG, L"Client connected");
  send_state_request_locked();
}

// A server that announces but does not accept: the client goes, and the next
// check after an announce tries again.
void s_ridivi_device::on_connect_failed(s_client& client, const std::string& reason) {
  t_events events(m_unraised);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto trial = find_trial_locked(client);
    if (&client != m_client.get() && trial == m_trials.end())
      return;
    const std::string address = trial == m_trials.end() ? m_watch.followed() : trial->address;
    m_logs.connect_failures.log_f(s_logger::WARNING,
                                  L"Network sharing: cannot connect to the server %S port %u: %S",
                                  address.c_str(), unsigned(m_config.server_port), reason.c_str());
    m_announcers.failed(address);
    if (trial != m_trials.end())
      end_trial_locked(trial, events);
    else
      stop_client_locked(events);
  }
  raise();
}

void s_ridivi_device::on_disconnected(s_client& client) {
  t_events events(m_unraised);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto trial = find_trial_locked(client);
    if (&client != m_client.get() && trial == m_trials.end())
      return;
    m_logs.disconnects.log_s(s_logger::DEBUG, L"Client disconnected");
    // A connection's end is told to the operator each time it had served:
    // at most once a connection, never from a flood of input.
    if (m_server_state_known)
      s_logger::log_f(L"Network sharing: the connection to the server %S is lost", L"", 0, s_logger::WARNING,
                      m_watch.followed().c_str());
    // One that closes before it has served has not failed yet: a full
    // server turns newcomers away so, and takes one again once a place is
    // free. Closing again before its state, it has.
    else {
      const std::string& address = trial == m_trials.end() ? m_watch.followed() : trial->address;
      if (m_announcers.closed_early(address))
        m_logs.no_state.log_f(
            s_logger::WARNING,
            L"Network sharing: the server %S closed the connection before it sent its state "
            L"%u times in a row; it is given up",
            address.c_str(), s_announcer_choice::closes_to_fail);
      else
        m_logs.early_closes.log_f(s_logger::WARNING,
                                  L"Network sharing: the server %S closed the connection before it sent its "
                                  L"state; it is tried again",
                                  address.c_str());
    }
    if (trial != m_trials.end())
      end_trial_locked(trial, events);
    else
      stop_client_locked(events);
  }
  raise();
}

void s_ridivi_device::on_data(s_client& client, const uint8_t* data, size_t size) {
  bool told = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    std::span<const uint8_t> rest(data, size);
    if (&client != m_client.get() && !take_trial_data_locked(client, rest))
      return;
    while (m_client_frames->feed(rest))
      take_frame_locked(m_client_frames->type(), m_client_frames->payload(), true);
    told = !m_unraised.empty();
  }
  if (told)
    raise();
}

// The first trial whose state comes is the client's connection from now on;
// the others are let go. Nothing else counts before the state.
bool s_ridivi_device::take_trial_data_locked(const s_client& client, std::span<const uint8_t>& rest) {
  const auto trial = find_trial_locked(client);
  if (trial == m_trials.end())
    return false;
  while (trial->frames->feed(rest)) {
    if (trial->frames->type() != sss1.code)
      continue;
    s_trial won = std::move(*trial);
    m_trials.erase(trial);
    for (s_trial& other : m_trials)
      other.client->close();
    m_trials.clear();
    if (!m_last_followed.empty() && m_last_followed != won.address)
      m_logs.followed.log_f(s_logger::WARNING, L"Network sharing: the server announcing is now %S (was %S)",
                            won.address.c_str(), m_last_followed.c_str());
    m_last_followed = won.address;
    m_watch.follow(won.address);
    m_group_frames.reset();
    m_client = std::move(won.client);
    m_client_frames = std::move(won.frames);
    m_client_connected = true;
    take_frame_locked(sss1.code, m_client_frames->payload(), true);
    return true;
  }
  return false;
}

} // namespace s_core::s_devices
