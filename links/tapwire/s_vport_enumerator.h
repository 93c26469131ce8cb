#pragma once
#include <string>

#include "shared/i_link_enumerator.h"

namespace s_core::s_io {

// The virtual-port module's factory. Channels are not discovered: it lists
// nothing and knows no module-wide value.
class s_vport_enumerator final : public i_link_enumerator {
public:
  s_vport_enumerator() = default;
  // For tests: links whose shared objects' names begin with `prefix`.
  explicit s_vport_enumerator(std::string prefix) : m_prefix(std::move(prefix)) {}

  void enumerate(i_link_enumerator_listener* listener) override {}
  i_link* create_link() override;
  bool get_param(const wchar_t* name, s_variant* value) override { return false; }
  const wchar_t* get_name() override { return L"VMP"; }

private:
  const std::string m_prefix;
};

} // namespace s_core::s_io
