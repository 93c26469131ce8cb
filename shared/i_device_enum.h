#pragma once

namespace s_core::s_devices {

class i_device;

// Visitor of the device controller's walk over its devices. `mode` is the
// walker's own (the main controller: 0 hands out the packet store, 1 ticks).
class i_device_enum {
public:
  // The device is lent for the call: keep it only with add_ref.
  virtual void on_device(const wchar_t* type_id, const wchar_t* device_id, i_device* device, int mode) = 0;

protected:
  ~i_device_enum() = default;
};

} // namespace s_core::s_devices
