#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// What the sharing transports tell their owner. Every call comes on the I/O
// thread; the transport passed is the one that calls, so the owner can tell
// a call of a transport it has already let go from one it holds.
namespace s_core {

class s_client;
class s_session;

class i_reader_listener {
public:
  // One datagram from the group and the address it came from, as text.
  virtual void on_datagram(const uint8_t* data, size_t size, const std::string& sender) = 0;

protected:
  ~i_reader_listener() = default;
};

class i_session_listener {
public:
  // An accepted connection, already reading; the owner keeps the session or
  // closes it.
  virtual void on_session_started(const std::shared_ptr<s_session>& session) = 0;
  // The connection ended (read or write failed, or the peer left).
  virtual void on_session_closed(s_session& session) = 0;
  virtual void on_session_data(s_session& session, const uint8_t* data, size_t size) = 0;

protected:
  ~i_session_listener() = default;
};

class i_client_listener {
public:
  virtual void on_connected(s_client& client) = 0;
  // The connection could not be made; `reason` is the system's text.
  virtual void on_connect_failed(s_client& client, const std::string& reason) = 0;
  // An established connection ended.
  virtual void on_disconnected(s_client& client) = 0;
  virtual void on_data(s_client& client, const uint8_t* data, size_t size) = 0;

protected:
  ~i_client_listener() = default;
};

// What a probe of another station's sessions port found.
enum class e_probe_answer : uint8_t {
  accepts,     // a connection was made (and closed at once)
  refuses,     // refused, unreachable or no answer in time
  own_address, // an address of this machine, where this station's own acceptor listens
};

class i_probe_listener {
public:
  virtual void on_probe_answered(const std::string& address, e_probe_answer answer) = 0;

protected:
  ~i_probe_listener() = default;
};

} // namespace s_core
