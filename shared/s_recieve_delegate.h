#pragma once
#include <mutex>

#include "shared/delegates.h"

namespace s_core::s_io {

// The receive event of a link: (data, size, source), fired on the link's
// receive thread. The data is valid only during the call.
//
// Users subscribe and unsubscribe from their own threads while the link may
// be delivering, so changes of the list and firings share one lock: once
// remove (or clear) returns, the removed subscriber is not called again. The
// lock is recursive, so a handler may unsubscribe itself. Never add or remove
// a subscription while holding a lock that a handler takes.
//
// The hub is held, not inherited: its add, remove and clear are not virtual,
// and a call through a hub reference would skip the lock. Seen as a plain
// callable the event offers only invoke, which takes the lock.
class s_recieve_delegate : public tpl_i_delegate3<unsigned char*, unsigned, unsigned> {
  using hub_type = tpl_s_delegate3<unsigned char*, unsigned, unsigned>;

public:
  using subscriber_type = hub_type::subscriber_type;

  void invoke(unsigned char* data, unsigned size, unsigned source) override {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_hub.invoke(data, size, source);
  }

  // The event owns the subscriber from here on.
  void add(subscriber_type* subscriber) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_hub.add(subscriber);
  }

  template <class C> bool remove(C* target, void (C::*methode)(unsigned char*, unsigned, unsigned)) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_hub.remove(target, methode);
  }

  void clear() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_hub.clear();
  }

private:
  std::recursive_mutex m_lock; // guards m_hub, held through every firing
  hub_type m_hub;              // freed before the lock: nobody fires an event being destroyed
};

} // namespace s_core::s_io
