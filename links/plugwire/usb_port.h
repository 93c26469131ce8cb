#pragma once
#include <memory>
#include <string>

namespace s_core::s_io {

// What read gives besides a byte count.
constexpr int usb_read_error = -1; // a failed transfer; the converter may still be there
constexpr int usb_read_gone = -2;  // the converter is no longer there (unplugged)

// Purge masks: which side of the converter to empty.
constexpr unsigned usb_purge_rx = 1;
constexpr unsigned usb_purge_tx = 2;

// The USB serial converter that a USB link drives. A link's receive thread
// reads while its transmit thread writes and its closing thread purges, so an
// implementation takes calls from several threads at once.
class i_usb_port {
public:
  virtual ~i_usb_port() = default;

  // Opens the converter whose USB description is exactly `description`,
  // taking it from the system's serial driver while it is open.
  virtual bool open(const std::string& description) = 0;
  // Closes the converter and gives it back to the system's serial driver.
  virtual void close() = 0;

  virtual bool reset() = 0;
  virtual bool set_timeouts(unsigned read_ms, unsigned write_ms) = 0;
  virtual bool set_transfer_size(unsigned in_bytes) = 0;
  virtual bool purge(unsigned mask) = 0;

  // Bytes that arrived, up to `size`; waits at most the read time-out for
  // them. 0 when none came, usb_read_error or usb_read_gone.
  virtual int read(unsigned char* data, unsigned size) = 0;
  // Bytes written, bounded by the write time-out; negative on an error.
  virtual int write(const unsigned char* data, unsigned size) = 0;
};

// A converter driven through libftdi.
std::unique_ptr<i_usb_port> make_ftdi_port();

} // namespace s_core::s_io
