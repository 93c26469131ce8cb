#pragma once
#include "shared/config_records.h"
#include "shared/i_ref.h"

namespace s_core {
class s_variant;
}
namespace s_core::s_io {
class i_wirehub;
}
namespace s_core::s_proto {
class i_storage_packets;
}

namespace s_core::s_devices {

// Receiver of the events a device raises (the application). Not reference
// counted: the receiver clears itself from the device before it goes.
class i_callback_device_obj {
public:
  // Called on the thread of the device that raises the event; the value is
  // lent for the call and may be null.
  virtual void on_device_event(const wchar_t* device_id, const wchar_t* event, s_variant* value) = 0;

protected:
  ~i_callback_device_obj() = default;
};

// A data source or sink made by a device module: created and configured by
// the device controller, bound to its links, given the packet store, and
// driven by named parameters and the periodic tick.
class i_device : public i_ref {
public:
  // Takes the device's links from the link controller (a device without
  // links does nothing).
  virtual void bind_links(s_io::i_wirehub* wirehub) = 0;
  // Keeps the store with a reference of its own.
  virtual void set_storage(s_proto::i_storage_packets* storage) = 0;
  // Copies the entry (the caller's is not referenced afterwards) and applies it.
  virtual void configure(const s_device_entry* entry) = 0;
  // Named commands and queries: false for an unknown name or a value of the
  // wrong kind or size. A command's value may be null.
  virtual bool set_param(const wchar_t* name, s_variant* value) = 0;
  virtual bool get_param(const wchar_t* name, s_variant* value) = 0;
  // Replaces the event receiver; null clears it. No reference is taken.
  // Once it returns the old receiver is never called again (an event being
  // delivered to it on another thread is finished first), so the receiver
  // may go right after clearing itself. A receiver may clear itself from
  // inside its own event. Never call it holding a lock that a receiver takes.
  virtual void set_callback(i_callback_device_obj* callback) = 0;
  // Elapsed milliseconds since the last tick, from the housekeeping thread.
  virtual void tick(unsigned elapsed_ms) = 0;
  // Raises an event to the receiver, if any, on the caller's thread.
  virtual void notify(const wchar_t* event, s_variant* value) = 0;
  // Reads the settings from the device's own copy of its entry.
  virtual void apply_config() = 0;
};

} // namespace s_core::s_devices
