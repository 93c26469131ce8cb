#pragma once
#include <string>

// A serial NMEA source without a serial port: a pseudo-terminal whose far
// end (the name it prints) a serial link opens as it would a port. The
// simulator holds the near end and writes each sentence there; what the far
// end does not take in time is dropped, never waited for.
namespace s_core::s_sim {

class s_pty_sender {
public:
  s_pty_sender() = default;
  ~s_pty_sender();
  s_pty_sender(const s_pty_sender&) = delete;
  s_pty_sender& operator=(const s_pty_sender&) = delete;

  // Makes the pseudo-terminal, its far end raw (bytes pass as they are);
  // false, with the reason, when it cannot.
  bool open(std::string& error);
  // The far end's device, such as "/dev/pts/3".
  const std::string& path() const { return m_path; }
  // One sentence; false when it did not go whole.
  bool send(const std::string& bytes) const;

private:
  int m_master = -1;
  // Held open so that the line keeps its raw settings, and the near end its
  // buffer, while no reader has the far end.
  int m_far = -1;
  std::string m_path;
};

} // namespace s_core::s_sim
