#pragma once
#include <array>
#include <memory>
#include <mutex>

#include "devices/pingnode/frame_random.h"
#include "devices/pingnode/input_log_limiter.h"
#include "devices/pingnode/link_peer.h"
#include "devices/pingnode/s_device.h"
#include "devices/pingnode/s_payload_outbox.h"
#include "devices/pingnode/s_sounder_control.h"

namespace s_core::s_io {
class i_link;
}

namespace s_core::s_devices::s_ktrb_network {

// The device of one transceiver: its configuration, its LAN link and the
// named parameters through which the application drives it. It hears only
// its transceiver: datagrams from another sender on the LAN are dropped.
//
// Locks, in the order they may be taken:
//   link receive event -> device lock  (the receive handler runs inside the event)
//   connect lock -> device lock         ("set_can_connect")
//   device lock -> link send side       (frames are written under the device lock)
// Never held with the device lock: the packet store (payloads are put after
// it is released), opening or closing the link and changing its subscribers
// (both wait for the receive thread, which may be waiting for the device lock).
class s_sounder_device final : public s_device, private i_cmd_port {
public:
  // The random source is the device's own unless a test lends one.
  explicit s_sounder_device(i_frame_random* random = nullptr,
                            uint32_t capacity = s_rx_data_sounder::default_capacity);
  ~s_sounder_device() override;

  void bind_links(s_io::i_wirehub* wirehub) override;
  bool set_param(const wchar_t* name, s_variant* value) override;
  bool get_param(const wchar_t* name, s_variant* value) override;
  void tick(unsigned elapsed_ms) override;
  void apply_config() override;

  // The link's receive handler, on the link's receive thread.
  virtual void on_receive(unsigned char* data, unsigned size, unsigned source);

private:
  bool is_open() override;
  void write(const uint8_t* frame, size_t size) override;

  bool set_can_connect(bool connect);
  const s_data::s_cfg_sounder_struct* lend_config();

  s_frame_random m_own_random;
  std::mutex m_lock;         // the device lock: everything in m_control, m_lent
  std::mutex m_connect_lock; // one set_can_connect at a time
  s_sounder_control m_control;
  s_io::i_link* m_link = nullptr; // one reference; set before any delivery, cleared at the end
  // Who may send on the link: the transceiver alone. Set with m_link, before
  // any delivery; the receive thread only reads it.
  s_link_peer m_peer;
  s_input_log_limiter m_foreign_log{m_control.clock()}; // datagrams from other senders

  // Receive thread only: payloads of one datagram, put after the lock is released.
  s_payload_outbox m_outbox;
  s_data::s_cfg_sounder_struct m_report;
  // Under the device lock: where the transceiver refused last answered from.
  std::wstring m_refused_at;

  // Records lent by the "config" query. A lent record stays as it was lent
  // until lent_records newer, different ones were lent: an equal one is lent
  // again, a new one takes the oldest slot. The asker reads it at once, and
  // a transceiver whose report flips cannot make the set grow.
  static constexpr size_t lent_records = 8;
  std::array<std::unique_ptr<s_data::s_cfg_sounder_struct>, lent_records> m_lent;
  size_t m_lent_next = 0; // the slot a new record takes
};

} // namespace s_core::s_devices::s_ktrb_network
