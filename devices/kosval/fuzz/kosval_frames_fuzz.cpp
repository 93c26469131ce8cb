// Arbitrary bytes as the bridge's link delivers them, one delivery a frame:
// the reader must stay within the delivery and say what it holds, and the
// device must turn only whole, known frames into events.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "devices/kosval/kosval_frames.h"
#include "devices/kosval/s_kosval_device.h"
#include "shared/s_variant.h"

using namespace s_core;
using namespace s_core::s_devices;
using namespace s_core::s_devices::s_kosval;

namespace {

class s_checked_events final : public i_callback_device_obj {
public:
  void on_device_event(const wchar_t*, const wchar_t*, s_variant* value) override {
    if (value && (value->kind != var_uchar || value->value.uc >= palette_count))
      std::abort();
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of just the delivered size, so the sanitizer sees any read past it.
  std::vector<uint8_t> delivery(data, data + size);
  const s_incoming in = read_frame(delivery.data(), delivery.size());
  const bool taken = in.kind == e_incoming::palette || in.kind == e_incoming::palette_request;
  if (taken && size < header_size + in.size_field)
    std::abort();
  if (in.kind == e_incoming::palette && in.palette >= palette_count)
    std::abort();

  static s_checked_events events;
  static s_kosval_device* device = [] {
    auto* d = new s_kosval_device();
    d->set_callback(&events);
    return d;
  }();
  device->on_receive(delivery.data(), unsigned(delivery.size()), 0);
  return 0;
}
