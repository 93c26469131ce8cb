/*
 * Keeps one shared receiver and one sender per UDP port for all LAN links, counting users through
 * the objects' own reference counts. acquire and drop run under m_lock. drop marks the last user's
 * object dying and destroys it outside the lock, and m_gone wakes any acquire of that port waiting
 * for it to be gone. The enumerator also makes links and answers "interface" from the broadcast
 * list read at construction.
 */
#include "links/ipwire/s_lan_enumerator.h"

#include <algorithm>
#include <new>

#include "links/ipwire/interface_list.h"
#include "links/ipwire/s_ipwire.h"
#include "links/ipwire/s_udp_listen.h"
#include "links/ipwire/s_udp_send.h"
#include "shared/s_variant.h"

namespace s_core::s_io {

// Finds the live object of `port` and counts one more user, or makes a new
// one once a dying one of the port has gone.
template <class T> T* s_lan_enumerator::acquire(s_user_list<T>& list, uint16_t port) {
  std::unique_lock<std::mutex> lock(m_lock);
  const auto of_port = [port](const auto& item) { return item.port == port; };
  // Blocks while a dying object of this port remains, so a new socket is not bound while the old
  // one's destructor still holds the port.
  m_gone.wait(lock, [&] {
    return std::none_of(list.items.begin(), list.items.end(),
                        [&](const auto& item) { return item.dying && of_port(item); });
  });
  const auto it = std::find_if(list.items.begin(), list.items.end(), of_port); // none is dying now
  if (it != list.items.end()) {
    // A live object of the port gets another reference instead of a second socket.
    it->object->add_ref();
    return it->object;
  }
  // Made under the lock, so two opens of one port cannot both create one. On allocation failure
  // nothing is listed and null is returned.
  T* made = new (std::nothrow) T(port);
  if (made)
    list.items.push_back({made, port, false});
  return made;
}

// Counts one user less. The last user destroys the object outside the lock,
// leaving it listed as dying until then.
template <class T> void s_lan_enumerator::drop(s_user_list<T>& list, T* object) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Checked under the lock: once the item is marked dying, acquire of this port waits rather
    // than adding a reference.
    if (object->ref_count() != 1) {
      object->release();
      return;
    }
    for (auto& item : list.items)
      if (item.object == object)
        item.dying = true;
  }
  // The final release happens outside the lock, since destruction joins a thread and closes a
  // socket; acquires of other ports proceed meanwhile.
  object->release();
  {
    std::lock_guard<std::mutex> lock(m_lock);
    list.items.erase(std::remove_if(list.items.begin(), list.items.end(),
                                    [object](const auto& item) { return item.object == object; }),
                     list.items.end());
  }
  // Every waiter rechecks its own port, so notify_all is needed, not notify_one.
  m_gone.notify_all();
}

s_lan_enumerator::s_lan_enumerator() : m_interfaces(host_broadcast_texts()) {}

s_lan_enumerator::s_lan_enumerator(std::vector<std::wstring> interfaces)
    : m_interfaces(std::move(interfaces)) {}

i_link* s_lan_enumerator::create_link() {
  return new (std::nothrow) s_ipwire(this);
}

bool s_lan_enumerator::get_param(const wchar_t* name, s_variant* value) {
  // The interface index comes in the variant's uchar, and an index past the list is refused.
  // Example: with two interfaces, index 2 returns false.
  if (!name || !value || std::wstring(name) != L"interface" || value->kind != var_uchar ||
      value->value.uc >= m_interfaces.size())
    return false;
  // The same variant carries the answer, replacing the index with the text.
  value->set_wstring(m_interfaces[value->value.uc].c_str());
  return true;
}

s_udp_listen* s_lan_enumerator::get_listener(uint16_t port, uint8_t protocol) {
  // Any protocol other than UDP gives null, and the link then lacks that side.
  return protocol == lan_protocol_udp ? acquire(m_listeners, port) : nullptr;
}

void s_lan_enumerator::release_listener(s_udp_listen* listener) {
  drop(m_listeners, listener);
}

s_udp_send* s_lan_enumerator::get_sender(uint16_t port, uint8_t protocol) {
  return protocol == lan_protocol_udp ? acquire(m_senders, port) : nullptr;
}

void s_lan_enumerator::release_sender(s_udp_send* sender) {
  drop(m_senders, sender);
}

} // namespace s_core::s_io
