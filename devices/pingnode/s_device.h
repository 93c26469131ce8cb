#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "shared/config_records.h"
#include "shared/i_device.h"

namespace s_core::s_devices {

// What every device shares: the packet store, its own copy of its
// configuration entry and the event receiver. A concrete device adds its
// links, parameters and settings.
//
// configure, set_storage and bind_links run on the thread that builds the
// core before any link delivers data. The receiver is different: notify runs
// on the device's own threads while the application may clear the receiver
// on its own, so the receiver and the calls made to it are kept under a lock
// of their own (a leaf: nothing else is taken under it, and it is never held
// while a receiver runs).
class s_device : public i_device {
public:
  s_device() = default;
  ~s_device() override;

  // Keeps the store with a reference (an earlier store is released). A
  // device that listens for packets overrides this and subscribes after it.
  void set_storage(s_proto::i_storage_packets* storage) override;
  // Keeps a deep copy of the entry, then applies it.
  void configure(const s_device_entry* entry) override;
  // Once it returns, the receiver it replaced is never called again: an
  // event already on its way to it on another thread has been delivered
  // first. A receiver may clear or replace itself from inside its own event;
  // that call (and any other receiver's doing the same) is not waited for.
  // The caller must not hold a lock that a receiver takes in its event, or
  // it would wait for a call that waits for it.
  void set_callback(i_callback_device_obj* callback) override;
  void tick(unsigned elapsed_ms) override {}
  // Calls the receiver, if any, on the caller's thread, without the lock.
  void notify(const wchar_t* event, s_variant* value) override;

protected:
  s_proto::i_storage_packets* storage() const { return m_storage; }
  const s_device_entry& entry() const { return m_entry; }
  const std::wstring& device_id() const { return m_entry.id; }
  // A setting of the device's node: the first attribute of that name, or an
  // empty text.
  std::wstring get_prop(const std::wstring& name) const { return m_entry.node.get_prop(name); }

private:
  s_proto::i_storage_packets* m_storage = nullptr; // one reference held
  s_device_entry m_entry;

  class s_call;

  // The receiver and the calls to it in progress (everything below).
  std::mutex m_callback_lock; // guards what follows
  std::condition_variable m_earlier_call_done;
  i_callback_device_obj* m_callback = nullptr;
  uint64_t m_receiver_serial = 0; // counts set_callback calls
  unsigned m_calls_current = 0;   // to the receiver now set
  unsigned m_calls_earlier = 0;   // to receivers replaced since the call began
  unsigned m_calls_parked = 0;    // of those, calls whose own thread waits in set_callback
};

// What every device answers for a parameter name it does not know: a warning
// naming it, and false.
bool refuse_unknown_param(const wchar_t* name);

} // namespace s_core::s_devices
