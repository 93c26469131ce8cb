#pragma once
#include <atomic>
#include <functional>

#include "platform/stoppable_thread.h"
#include "shared/i_link.h"
#include "shared/s_recieve_delegate.h"

namespace s_core::s_io {

// What every link kind shares: its configuration entry, its receive event,
// its flags and its open state. A kind overrides open and close (returning
// false at once from open when already open, applying the parameter text
// before its transport starts) and its destructor closes the link.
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
  bool is_open() override { return m_open.load(std::memory_order_acquire); }
  unsigned get_flags() override { return m_flags.load(std::memory_order_acquire); }
  const s_link_entry* get_entry() override { return &m_entry; }
  void set_flags(unsigned flags) override { m_flags.store(flags, std::memory_order_release); }

protected:
  // Hands every key:value; pair of the entry's parameter text to set_param.
  void apply_params();

  // Starts one of the link's worker threads; false when it is already
  // running or cannot start. A thread that cannot start is logged with
  // `failure`, a format taking the port text and the system's error number.
  bool start_worker(s_platform::s_stoppable_thread& thread,
                    std::function<void(s_platform::s_stoppable_thread&)> body, const wchar_t* failure);

  // Fires the receive event on the calling (receive) thread.
  void fire(unsigned char* data, unsigned size, unsigned source) { m_recieve.invoke(data, size, source); }

private:
  s_recieve_delegate m_recieve; // frees the subscribers still in it, uncalled
  s_link_entry m_entry;
  std::atomic<unsigned> m_flags{0};
  std::atomic<bool> m_open{false};
  i_ref* const m_owner;
};

} // namespace s_core::s_io
