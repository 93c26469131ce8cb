#include "links/ipwire/s_lan_enumerator.h"

#include <algorithm>
#include <new>

#include "links/ipwire/interface_list.h"
#include "links/ipwire/s_ipwire.h"
#include "links/ipwire/s_udp_listen.h"
#include "links/ipwire/s_udp_send.h"
#include "shared/s_variant.h"

namespace s_core::s_io {
namespace {

// Finds the object of `port` and counts one more user, or makes a new one.
template <class T> T* acquire(std::vector<T*>& list, uint16_t port) {
  const auto it = std::find_if(list.begin(), list.end(), [port](T* t) { return t->port() == port; });
  if (it != list.end()) {
    (*it)->add_ref();
    return *it;
  }
  T* made = new (std::nothrow) T(port);
  if (made)
    list.push_back(made);
  return made;
}

// Counts one user less; true when that was the last one, which the caller
// then releases outside the lock.
template <class T> bool drop(std::vector<T*>& list, T* item) {
  if (item->ref_count() != 1) {
    item->release();
    return false;
  }
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
  return true;
}

} // namespace

s_lan_enumerator::s_lan_enumerator() : m_interfaces(host_broadcast_texts()) {}

s_lan_enumerator::s_lan_enumerator(std::vector<std::wstring> interfaces)
    : m_interfaces(std::move(interfaces)) {}

i_link* s_lan_enumerator::create_link() {
  return new (std::nothrow) s_ipwire(this);
}

bool s_lan_enumerator::get_param(const wchar_t* name, s_variant* value) {
  if (!name || !value || std::wstring(name) != L"interface" || value->kind != var_uchar ||
      value->value.uc >= m_interfaces.size())
    return false;
  value->set_wstring(m_interfaces[value->value.uc].c_str());
  return true;
}

s_udp_listen* s_lan_enumerator::get_listener(uint16_t port, uint8_t protocol) {
  if (protocol != lan_protocol_udp)
    return nullptr;
  std::lock_guard<std::mutex> lock(m_lock);
  return acquire(m_listeners, port);
}

void s_lan_enumerator::release_listener(s_udp_listen* listener) {
  bool last;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    last = drop(m_listeners, listener);
  }
  if (last)
    listener->release();
}

s_udp_send* s_lan_enumerator::get_sender(uint16_t port, uint8_t protocol) {
  if (protocol != lan_protocol_udp)
    return nullptr;
  std::lock_guard<std::mutex> lock(m_lock);
  return acquire(m_senders, port);
}

void s_lan_enumerator::release_sender(s_udp_send* sender) {
  bool last;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    last = drop(m_senders, sender);
  }
  if (last)
    sender->release();
}

} // namespace s_core::s_io
