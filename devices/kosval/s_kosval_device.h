#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "devices/kosval/kosval_frames.h"
#include "devices/kosval/s_kosval_exchange.h"
#include "devices/pingnode/input_log_limiter.h"
#include "devices/pingnode/link_peer.h"
#include "devices/pingnode/s_device.h"
#include "shared/i_link.h"
#include "shared/i_storage_packets.h"

namespace s_core::s_devices {

// The exchange with an integrated-bridge system. While the display runs
// embedded, ship and sounder data from the store go to the bridge once a
// second in two blocks, and marks go at once; in both modes the bridge hears
// whether the station replays, and the palette goes both ways (events
// "get_pallete" and "set_pallete", parameters "send_pallete" and
// "request_pallete"). Of its two links, the state packet's mode picks the
// built-in one (embedded) or the external one (standalone).
//
// Threads: the store's dispatcher (packets, and with the state packet the
// link switch), the active link's receive thread, the one-second tick, and
// whoever answers a palette event. One lock, m_lock, guards the exchange,
// the active link and its peer: frames are built under it and written after
// it is left, to the link that was active under it. Nothing calls the
// store, a link or the event receiver while holding it, so the order is: the
// store's dispatch or a link's receive event, then m_lock; and the log
// limiters' locks never under m_lock.
class s_kosval_device final : public s_device, public s_proto::i_listener_event_packet {
public:
  ~s_kosval_device() override;

  // Looks up the built-in and the external link, once; none is opened here.
  void bind_links(s_io::i_wirehub* wirehub) override;
  // Keeps the store and listens for the data packets, then for "SSS1".
  void set_storage(s_proto::i_storage_packets* storage) override;
  // "send_pallete" (var_uchar) and "request_pallete".
  bool set_param(const wchar_t* name, s_variant* value) override;
  bool get_param(const wchar_t* name, s_variant* value) override;
  void tick(unsigned elapsed_ms) override;
  // The "link" children (with "inbuild": the built-in one), "navblock" and
  // "trnblock".
  void apply_config() override;

  void on_packet(s_proto::i_packet* packet) override;

  // The active link's receive handler: one frame per delivery.
  void on_receive(unsigned char* data, unsigned size, unsigned source);

private:
  void on_server_state(const s_data::s_server_state_struct& state);
  void switch_link(s_io::i_link* from, s_io::i_link* to);
  // Writes to the active link, if any; called without m_lock.
  void write_active(const s_kosval::s_frame* frames, uint32_t count);
  static void write(s_io::i_link* link, const s_kosval::s_frame* frames, uint32_t count);
  void unsubscribe();

  std::mutex m_lock;                      // guards m_exchange, m_active and m_peer
  s_kosval::s_kosval_exchange m_exchange; // under m_lock
  // Under m_lock: one of the two links below, or null. It needs no reference
  // of its own: both are held until the device goes.
  s_io::i_link* m_active = nullptr;
  s_link_peer m_peer; // the active link's, under m_lock

  // Set while the core is built, before any thread delivers: each link with
  // a reference, and who may send on it.
  s_io::i_link* m_built_in = nullptr;
  s_io::i_link* m_external = nullptr;
  s_link_peer m_built_in_peer;
  s_link_peer m_external_peer;
  std::wstring m_built_in_id;
  std::wstring m_external_id;
  bool m_subscribed = false;

  s_input_log_limiter m_foreign_log;
  s_input_log_limiter m_short_log;
  s_input_log_limiter m_cut_log;
  s_input_log_limiter m_palette_log;
  s_input_log_limiter m_unknown_log;
};

} // namespace s_core::s_devices
