#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "links/ipwire/s_link.h"
#include "links/tapwire/s_vport.h"
#include "links/tapwire/shared_ring.h"
#include "links/tapwire/vport_tx_buffer.h"
#include "platform/data_event.h"
#include "platform/stoppable_thread.h"

namespace s_core::s_io {

// The virtual-port link: short text messages with another program on this
// computer through the two shared-memory rings of a channel. The entry's port
// text, 41 to 49, picks the channel 1 to 9; the link has no parameters.
//
// Threads: the receive thread polls the read ring twice a second and fires
// the receive event; the transmit thread puts what devices wrote into the
// write ring. The virtual port changes only while neither runs. A ring whose
// mutex the other program keeps costs each of them at most the ring's lock
// limit per operation, so open and close stay bounded.
// Lock order: m_tx_lock alone; no ring mutex is taken while it is held.
class s_tapwire final : public s_link {
public:
  static constexpr unsigned poll_ms = 500;
  static constexpr size_t piece_size = 254;
  // A thread may be waiting for a ring's mutex when it is stopped.
  static constexpr unsigned stop_bound_ms = s_shared_ring::lock_limit_ms + link_stop_bound_ms;

  // `prefix` goes before the names of the channel's shared objects (tests).
  explicit s_tapwire(i_ref* owner, std::string prefix = {});
  ~s_tapwire() override;

  s_guid* get_type_guid(s_guid* guid) override;
  bool open(unsigned flags) override;
  void close() override;
  int write(const unsigned char* data, unsigned size) override;
  bool set_param(const wchar_t* key, const wchar_t* value) override { return false; }

private:
  void receive_loop(s_platform::s_stoppable_thread& self);
  void transmit_loop(s_platform::s_stoppable_thread& self);

  s_platform::s_stoppable_thread m_transmit;
  s_platform::s_data_event m_data;
  std::mutex m_tx_lock; // the transmit buffer, against writers on any thread
  s_vport_tx_buffer m_tx;
  uint8_t m_rx[256] = {};
  std::unique_ptr<s_vport> m_vport;
  s_platform::s_stoppable_thread m_receive;
  const std::string m_prefix;
};

} // namespace s_core::s_io
