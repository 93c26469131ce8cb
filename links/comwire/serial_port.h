#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "links/comwire/line_settings.h"
#include "links/comwire/serial_system.h"

namespace s_core::s_io {

// One open serial device, held exclusively: no other open of the node
// succeeds while it is held, a privileged one included (the terminal's own
// exclusive mode, which root passes, and a lock on the device that nobody
// passes). Non-blocking; the link's threads poll it.
class s_serial_port {
public:
  s_serial_port() = default;
  ~s_serial_port() { close(); }
  s_serial_port(const s_serial_port&) = delete;
  s_serial_port& operator=(const s_serial_port&) = delete;

  // Opens an existing terminal device for reading, and writing too when
  // asked; false when it cannot be opened or held exclusively.
  bool open(const std::string& path, bool for_writing);
  void close();
  int fd() const { return m_fd; }

  // Reads the port's settings, applies `settings` (raw mode whatever else is
  // refused) and writes them back through `system`; `outcome` tells which
  // values the port took. false (errno set) when the settings could not be
  // read or written at all.
  bool configure(const s_line_settings& settings, i_serial_system& system, s_line_outcome& outcome);

  // The far end hung up or the device went away.
  bool hung_up() const;

  // Throws away what was received and not yet read.
  void purge_input();
  // Throws away both directions.
  void purge();

  // Bytes received and not yet read; 0 on error.
  size_t queued() const;
  ssize_t read(unsigned char* data, size_t size);

  // Writes everything, waiting while the device is busy; gives up on an
  // error or as soon as `stop_fd` becomes readable.
  bool write_all(const unsigned char* data, size_t size, int stop_fd);

private:
  int m_fd = -1;
};

} // namespace s_core::s_io
