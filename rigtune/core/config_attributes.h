#pragma once
#include <cstdint>
#include <string>

#include "shared/config_records.h"

// Builders of configuration elements: each appends one attribute at the end
// of an element's attribute list, and readers of the numbers in attributes.
// Numbers are written and read with a decimal point whatever the locale.
namespace s_core::s_rigtune {

void add_attribute(s_config_node& node, const std::wstring& name, const std::wstring& value);
// Decimal, with a minus sign when negative.
void add_int_attribute(s_config_node& node, const std::wstring& name, int64_t value);
// Nine decimals ("%.9f"), at most 31 characters.
void add_double_attribute(s_config_node& node, const std::wstring& name, double value);

// A new child element at the end of the children.
s_config_node& add_child(s_config_node& node, const std::wstring& name);

// The attribute's leading decimal integer; 0 when it is missing or not a number.
int64_t int_attribute(const s_config_node& node, const std::wstring& name);

} // namespace s_core::s_rigtune
