#include "devices/pingnode/s_device.h"

#include "shared/i_storage_packets.h"
#include "shared/s_logger.h"

namespace s_core::s_devices {

s_device::~s_device() {
  safe_release(m_storage);
}

void s_device::set_storage(s_proto::i_storage_packets* storage) {
  if (storage)
    storage->add_ref();
  safe_release(m_storage);
  m_storage = storage;
}

void s_device::configure(const s_device_entry* entry) {
  if (!entry)
    return;
  m_entry = *entry;
  apply_config();
}

void s_device::set_callback(i_callback_device_obj* callback) {
  m_callback.store(callback);
}

void s_device::notify(const wchar_t* event, s_variant* value) {
  if (i_callback_device_obj* callback = m_callback.load())
    callback->on_device_event(m_entry.id.c_str(), event, value);
}

bool refuse_unknown_param(const wchar_t* name) {
  s_logger::log_f(L"Cannot find param: '%s'", L"", 0, s_logger::WARNING, name ? name : L"");
  return false;
}

} // namespace s_core::s_devices
