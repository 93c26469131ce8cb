#pragma once
#include "shared/delegates.h"

namespace s_core {

// Subscribes (on) or removes a member function of `target` on an event.
template <class C, class... A>
void hook(tpl_s_delegate<A...>& hub, C* target, void (C::*handler)(A...), bool on) {
  if (on)
    hub.add(new tpl_s_methode_delegate_object<C, A...>(target, handler));
  else
    hub.remove(target, handler);
}

} // namespace s_core
