#include "links/ipwire/s_link.h"

#include <system_error>

#include "links/ipwire/param_text.h"
#include "shared/s_logger.h"

namespace s_core::s_io {

s_link::s_link(i_ref* owner) : m_owner(owner) {
  if (m_owner)
    m_owner->add_ref();
}

s_link::~s_link() {
  if (m_owner)
    m_owner->release();
}

void s_link::configure(const s_link_entry* entry) {
  if (entry)
    m_entry = *entry;
}

bool s_link::open(unsigned flags) {
  set_flags(flags);
  m_open.store(true, std::memory_order_release);
  return true;
}

void s_link::close() {
  m_open.store(false, std::memory_order_release);
}

void s_link::apply_params() {
  for_each_param(m_entry.param, [this](const std::wstring& key, const std::wstring& value) {
    set_param(key.c_str(), value.c_str());
  });
}

bool s_link::start_worker(s_platform::s_stoppable_thread& thread,
                          std::function<void(s_platform::s_stoppable_thread&)> body, const wchar_t* failure) {
  try {
    return thread.start(std::move(body));
  } catch (const std::system_error& e) {
    s_logger::log_f(failure, L"", 0, s_logger::ERROR, m_entry.port.c_str(), e.code().value());
  }
  return false;
}

} // namespace s_core::s_io
