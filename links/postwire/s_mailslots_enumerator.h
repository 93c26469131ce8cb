#pragma once
#include "shared/i_link_enumerator.h"

namespace s_core::s_io {

// The mailslot module's factory. Slots are not discovered: it lists nothing
// and knows no module-wide value.
class s_mailslots_enumerator final : public i_link_enumerator {
public:
  void enumerate(i_link_enumerator_listener* listener) override {}
  i_link* create_link() override;
  bool get_param(const wchar_t* name, s_variant* value) override { return false; }
  const wchar_t* get_name() override { return L"MSL"; }
};

} // namespace s_core::s_io
