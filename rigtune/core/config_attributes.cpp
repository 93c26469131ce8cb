/*
 * Appends attributes and child elements to a configuration node, and reads an integer attribute
 * back, with numbers turned to and from text by the platform's decimal helpers. Each add appends,
 * so attributes keep the order they were added in and a repeated name gives a second entry.
 */
#include "rigtune/core/config_attributes.h"

#include "platform/decimal_text.h"

namespace s_core::s_rigtune {

void add_attribute(s_config_node& node, const std::wstring& name, const std::wstring& value) {
  node.props.push_back({name, value});
}

void add_int_attribute(s_config_node& node, const std::wstring& name, int64_t value) {
  add_attribute(node, name, std::to_wstring(value));
}

void add_double_attribute(s_config_node& node, const std::wstring& name, double value) {
  add_attribute(node, name, s_platform::fixed_decimal_text(value, 9, 31));
}

s_config_node& add_child(s_config_node& node, const std::wstring& name) {
  return node.children.emplace_back(s_config_node{name, {}, {}});
}

int64_t int_attribute(const s_config_node& node, const std::wstring& name) {
  return s_platform::decimal_to_int(node.get_prop(name));
}

} // namespace s_core::s_rigtune
