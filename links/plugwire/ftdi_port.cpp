#include <ftdi.h>
#include <libusb.h>

#include <mutex>

#include "links/plugwire/usb_port.h"

namespace s_core::s_io {
namespace {

// libftdi keeps its read-ahead in the context, which a receive purge resets,
// so reads and receive purges share one lock; writes and transmit purges
// share another. Lock order: m_rx_lock before m_tx_lock.
class s_ftdi_port final : public i_usb_port {
public:
  ~s_ftdi_port() override { close(); }

  bool open(const std::string& description) override {
    close();
    ftdi_context* context = ftdi_new();
    if (!context)
      return false;
    // The system's serial driver (ftdi_sio) gets the converter back when it
    // is closed; without this its /dev/ttyUSB node stays gone until a replug.
    context->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    ftdi_device_list* devices = nullptr;
    bool opened = false;
    // Vendor and product 0: every converter with FTDI's own identifiers.
    if (ftdi_usb_find_all(context, &devices, 0, 0) > 0) {
      for (ftdi_device_list* d = devices; d && !opened; d = d->next) {
        char text[256] = {};
        if (ftdi_usb_get_strings(context, d->dev, nullptr, 0, text, int(sizeof text), nullptr, 0) < 0)
          continue;
        opened = description == text && ftdi_usb_open_dev(context, d->dev) == 0;
      }
    }
    ftdi_list_free(&devices);
    if (!opened) {
      ftdi_free(context);
      return false;
    }
    std::scoped_lock lock(m_rx_lock, m_tx_lock);
    m_context = context;
    return true;
  }

  void close() override {
    std::scoped_lock lock(m_rx_lock, m_tx_lock);
    if (!m_context)
      return;
    ftdi_usb_close(m_context);
    ftdi_free(m_context);
    m_context = nullptr;
  }

  bool reset() override {
    std::scoped_lock lock(m_rx_lock, m_tx_lock);
    return m_context && ftdi_usb_reset(m_context) == 0;
  }

  bool set_timeouts(unsigned read_ms, unsigned write_ms) override {
    std::scoped_lock lock(m_rx_lock, m_tx_lock);
    if (!m_context)
      return false;
    m_context->usb_read_timeout = int(read_ms);
    m_context->usb_write_timeout = int(write_ms);
    return true;
  }

  bool set_transfer_size(unsigned in_bytes) override {
    std::lock_guard<std::mutex> lock(m_rx_lock);
    return m_context && ftdi_read_data_set_chunksize(m_context, in_bytes) == 0;
  }

  bool purge(unsigned mask) override {
    std::scoped_lock lock(m_rx_lock, m_tx_lock);
    if (!m_context)
      return false;
    bool ok = true;
    if (mask & usb_purge_rx)
      ok = ftdi_tciflush(m_context) == 0 && ok;
    if (mask & usb_purge_tx)
      ok = ftdi_tcoflush(m_context) == 0 && ok;
    return ok;
  }

  int read(unsigned char* data, unsigned size) override {
    std::lock_guard<std::mutex> lock(m_rx_lock);
    if (!m_context)
      return usb_read_gone;
    const int n = ftdi_read_data(m_context, data, int(size));
    if (n >= 0)
      return n;
    // libftdi hands libusb's code on; -666 is its own "device unavailable".
    return n == LIBUSB_ERROR_NO_DEVICE || n == -666 ? usb_read_gone : usb_read_error;
  }

  int write(const unsigned char* data, unsigned size) override {
    std::lock_guard<std::mutex> lock(m_tx_lock);
    return m_context ? ftdi_write_data(m_context, data, int(size)) : -1;
  }

private:
  std::mutex m_rx_lock; // reads and receive purges; with m_tx_lock, m_context
  std::mutex m_tx_lock; // writes and transmit purges; with m_rx_lock, m_context
  ftdi_context* m_context = nullptr;
};

} // namespace

std::unique_ptr<i_usb_port> make_ftdi_port() {
  return std::make_unique<s_ftdi_port>();
}

} // namespace s_core::s_io
