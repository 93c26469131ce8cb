#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "links/ipwire/s_link.h"
#include "platform/data_event.h"
#include "platform/mailslot.h"
#include "platform/stoppable_thread.h"

namespace s_core::s_io {

// The mailslot link: datagrams with another program on this computer. The
// link owns the slot named by its entry's port text, which others write to,
// and writes to the slot named by its "tx" parameter, cut into messages of at
// most 424 bytes. The target is opened only while pieces go out, so its
// program may come and go between messages; pieces written while it is
// absent are discarded.
//
// The transmit queue holds at most queue_capacity bytes (like the LAN link's
// send queue): a write that does not fit is dropped whole, and a run of such
// drops is logged once. A target that does not read holds each piece at most
// two seconds; close does not wait for that.
//
// Threads: the receive thread polls the own slot every 100 ms and fires the
// receive event; the transmit thread sends the queued pieces, oldest first.
// Lock order: m_tx_lock alone; nothing is sent while it is held.
class s_postwire final : public s_link {
public:
  static constexpr size_t piece_size = 424;
  static constexpr unsigned poll_ms = 100;
  static constexpr size_t queue_capacity = 250000;

  explicit s_postwire(i_ref* owner);
  ~s_postwire() override;

  s_guid* get_type_guid(s_guid* guid) override;
  bool open(unsigned flags) override;
  void close() override;
  int write(const unsigned char* data, unsigned size) override;
  bool set_param(const wchar_t* key, const wchar_t* value) override;

  // Bytes written and not yet sent or discarded.
  size_t queued();

private:
  void receive_loop(s_platform::s_stoppable_thread& self);
  void transmit_loop(s_platform::s_stoppable_thread& self);

  s_platform::s_mailslot m_slot;
  // The target's writer belongs to the transmit thread while it runs.
  s_platform::s_mailslot_writer m_target;
  s_platform::s_stoppable_thread m_transmit;
  s_platform::s_data_event m_data;
  std::mutex m_tx_lock; // m_queue and m_target_name, against writers on any thread
  std::wstring m_target_name;
  std::deque<std::vector<uint8_t>> m_queue;
  size_t m_queued = 0;     // bytes in m_queue
  bool m_overflow = false; // a write was dropped since the last one that fitted
  std::vector<uint8_t> m_rx;
  s_platform::s_stoppable_thread m_receive;
};

} // namespace s_core::s_io
