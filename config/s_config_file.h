#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "config/s_config_data.h"
#include "shared/export.h"

// The text form of the configuration. Both need an initialised XML library
// (s_xml::s_xml_library).
namespace s_core {

// Reads a configuration document into `data`, adding to what it holds; on
// failure `data` is unchanged. `error` gets the XML library's reason, or
// stays empty when there was no document or no root element.
KVR_EXPORT bool parse_configuration(const std::vector<uint8_t>& bytes, s_config_data& data,
                                    std::wstring& error);

// Reads a whole document as one element tree, every element and attribute
// as written (attributes in the document's order), whether the
// configuration's handlers know them or not. False as parse_configuration.
KVR_EXPORT bool parse_element_tree(const std::vector<uint8_t>& bytes, s_config_node& root,
                                   std::wstring& error);

enum class e_write_error { none, dom, xml };

// Builds the document of `data` (which is not changed) as UTF-8 text. A DOM
// error is content the XML model refuses (such as an empty element name).
KVR_EXPORT e_write_error write_configuration(s_config_data& data, std::string& text, std::wstring& error);

} // namespace s_core
