#pragma once
#include <atomic>
#include <functional>

#include "links/ipwire/link_threads.h"
#include "platform/stoppable_thread.h"
#include "shared/i_link.h"
#include "shared/s_recieve_delegate.h"

namespace s_core::s_io {

// What every link kind shares: its configuration entry, its receive event,
// its flags and its open state. A kind overrides open and close (returning
// false at once from open when already open, applying the parameter text
// before its transport starts) and its destructor closes the link.
//
// A kind that notices its device going away (a pulled cable, an unplugged
// converter) marks the link lost: is_open() then reports closed until the
// kind has the device back, while the link stays opened for its user, who
// still ends it with close.
class s_link : public i_link {
public:
  // `owner`: the enumerator that made the link. The link holds a reference to
  // it for its whole life, so neither the enumerator nor its module can go
  // while a link still runs the module's code.
  explicit s_link(i_ref* owner);
  ~s_link() override;

  void configure(const s_link_entry* entry) override;
  bool open(unsigned flags) override;
  void close() override;
  s_recieve_delegate* get_delegate() override { return &m_recieve; }
  bool is_open() override { return is_opened() && !m_lost.load(std::memory_order_acquire); }
  unsigned get_flags() override { return m_flags.load(std::memory_order_acquire); }
  const s_link_entry* get_entry() override { return &m_entry; }
  void set_flags(unsigned flags) override { m_flags.store(flags, std::memory_order_release); }

protected:
  // Opened by its user and not closed since, also while the device is lost.
  bool is_opened() const { return m_open.load(std::memory_order_acquire); }
  void set_lost(bool lost) { m_lost.store(lost, std::memory_order_release); }

  // Hands every key:value; pair of the entry's parameter text to set_param.
  void apply_params();

  // start_worker for this link's threads: a failure names the entry's port.
  bool start_worker(s_platform::s_stoppable_thread& thread, const char* name,
                    std::function<void(s_platform::s_stoppable_thread&)> body, const wchar_t* failure) {
    return s_io::start_worker(thread, name, std::move(body), failure, m_entry.port.c_str());
  }

  // For kinds with one receive and one transmit thread (serial, USB): starts
  // the receive thread and, when `flags` ask for transmitting, the transmit
  // thread, each refusal logged as "Cannot create 'rx' thread" or "'tx'". On
  // false neither runs: a thread that did start is stopped again.
  bool start_port_workers(unsigned flags, s_platform::s_stoppable_thread& rx, const char* rx_name,
                          std::function<void(s_platform::s_stoppable_thread&)> rx_body,
                          s_platform::s_stoppable_thread& tx, const char* tx_name,
                          std::function<void(s_platform::s_stoppable_thread&)> tx_body,
                          unsigned stop_bound_ms);

  // Fires the receive event on the calling (receive) thread.
  void fire(unsigned char* data, unsigned size, unsigned source) { m_recieve.invoke(data, size, source); }

private:
  s_recieve_delegate m_recieve; // frees the subscribers still in it, uncalled
  s_link_entry m_entry;
  std::atomic<unsigned> m_flags{0};
  std::atomic<bool> m_open{false};
  std::atomic<bool> m_lost{false};
  i_ref* const m_owner;
};

} // namespace s_core::s_io
