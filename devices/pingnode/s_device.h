#pragma once
#include <atomic>
#include <string>

#include "shared/config_records.h"
#include "shared/i_device.h"

namespace s_core::s_devices {

// What every device shares: the packet store, its own copy of its
// configuration entry and the event receiver. A concrete device adds its
// links, parameters and settings.
//
// No lock: configure, set_storage, set_callback and bind_links run on the
// thread that builds the core before any link delivers data. The receiver is
// kept atomically because notify runs on the device's own threads.
class s_device : public i_device {
public:
  s_device() = default;
  ~s_device() override;

  // Keeps the store with a reference (an earlier store is released). A
  // device that listens for packets overrides this and subscribes after it.
  void set_storage(s_proto::i_storage_packets* storage) override;
  // Keeps a deep copy of the entry, then applies it.
  void configure(const s_device_entry* entry) override;
  void set_callback(i_callback_device_obj* callback) override;
  void tick(unsigned elapsed_ms) override {}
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
  std::atomic<i_callback_device_obj*> m_callback{nullptr};
};

// What every device answers for a parameter name it does not know: a warning
// naming it, and false.
bool refuse_unknown_param(const wchar_t* name);

} // namespace s_core::s_devices
