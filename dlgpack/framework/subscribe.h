#pragma once
#include "shared/delegates.h"

namespace s_core::s_dlgpack {

// Subscribes a member function of `target` to a hub of the bundles; the hub
// owns the subscriber from here on. Removed with hub.remove(target, member).
template <class C, class... A> void subscribe(tpl_s_delegate<A...>& hub, C* target, void (C::*member)(A...)) {
  hook(hub, target, member, true);
}

} // namespace s_core::s_dlgpack
