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

namespace {

// The notify calls running on this thread, innermost first: a receiver that
// replaces itself from inside its event must not wait for its own call.
struct s_notify_frame {
  const s_device* device;
  const s_notify_frame* outer;
};
thread_local const s_notify_frame* t_innermost_notify = nullptr;

unsigned calls_on_this_thread(const s_device* device) {
  unsigned n = 0;
  for (const s_notify_frame* f = t_innermost_notify; f; f = f->outer)
    n += f->device == device;
  return n;
}

} // namespace

// One event on its way to a receiver: counted from the moment the receiver
// is read (made with the lock held) until the receiver has returned.
class s_device::s_call {
public:
  explicit s_call(s_device& device) : m_device(device), m_serial(device.m_receiver_serial) {
    ++m_device.m_calls_current;
    t_innermost_notify = &m_frame;
  }
  ~s_call() {
    t_innermost_notify = m_frame.outer;
    std::lock_guard<std::mutex> hold(m_device.m_callback_lock);
    if (m_serial == m_device.m_receiver_serial) {
      --m_device.m_calls_current;
    } else {
      --m_device.m_calls_earlier;
      m_device.m_earlier_call_done.notify_all();
    }
  }
  s_call(const s_call&) = delete;
  s_call& operator=(const s_call&) = delete;

private:
  s_device& m_device;
  const uint64_t m_serial;
  const s_notify_frame m_frame{&m_device, t_innermost_notify};
};

void s_device::set_callback(i_callback_device_obj* callback) {
  std::unique_lock<std::mutex> hold(m_callback_lock);
  m_callback = callback;
  ++m_receiver_serial;
  m_calls_earlier += m_calls_current;
  m_calls_current = 0;
  // Calls whose threads wait here too cannot end before we do: waiting for
  // them would never end.
  const unsigned own = calls_on_this_thread(this);
  m_calls_parked += own;
  m_earlier_call_done.wait(hold, [this] { return m_calls_earlier == m_calls_parked; });
  m_calls_parked -= own;
}

void s_device::notify(const wchar_t* event, s_variant* value) {
  std::unique_lock<std::mutex> hold(m_callback_lock);
  i_callback_device_obj* const callback = m_callback;
  if (!callback)
    return;
  const s_call call(*this);
  hold.unlock();
  callback->on_device_event(m_entry.id.c_str(), event, value);
}

bool refuse_unknown_param(const wchar_t* name) {
  s_logger::log_f(L"Cannot find param: '%s'", L"", 0, s_logger::WARNING, name ? name : L"");
  return false;
}

} // namespace s_core::s_devices
