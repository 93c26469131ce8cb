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
class s_recieve_delegate : public tpl_s_delegate3<unsigned char*, unsigned, unsigned> {
  using hub = tpl_s_delegate3<unsigned char*, unsigned, unsigned>;

public:
  void invoke(unsigned char* data, unsigned size, unsigned source) override {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    hub::invoke(data, size, source);
  }

  void add(subscriber_type* subscriber) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    hub::add(subscriber);
  }

  template <class C> bool remove(C* target, void (C::*methode)(unsigned char*, unsigned, unsigned)) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return hub::remove(target, methode);
  }

  void clear() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    hub::clear();
  }

private:
  std::recursive_mutex m_lock;
};

} // namespace s_core::s_io
