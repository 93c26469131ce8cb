#pragma once
#include <string>
#include <utility>
#include <vector>

#include "shared/config_records.h"

namespace s_core::s_test {

// A configuration element written inline, as it would come from the file.
inline s_config_node element(std::wstring name, std::vector<s_config_prop> props = {},
                             std::vector<s_config_node> children = {}) {
  return s_config_node{std::move(name), std::move(props), std::move(children)};
}

// An NMEA sensor element: its id and one child per sentence formatter, most
// preferred first.
inline s_config_node sensor(const std::wstring& id, const std::vector<std::wstring>& formatters) {
  s_config_node s = element(L"sensor", {{L"id", id}});
  for (const std::wstring& f : formatters)
    s.children.push_back(element(f));
  return s;
}

} // namespace s_core::s_test
