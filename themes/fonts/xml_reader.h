#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shared/export.h"

// The small XML reader of font descriptions. It reads elements, attributes in
// double or single quotes and element text, skips declarations, processing
// instructions and comments, and expands no entity: values are kept as
// written. Names, values and texts are UTF-8 whatever the document's
// encoding.
namespace s_core::s_resources {

// Bounds of a document: a theme's font description is a few tens of
// kilobytes and two levels deep.
constexpr int xml_max_bytes = 1 << 20;
constexpr int xml_max_depth = 64;

// The number at the start of the text as C's atof reads it, in the C locale
// whatever locale the program runs in; 0 without one.
float xml_number(const std::string& text);

class KVR_EXPORT s_xml_element {
public:
  const std::string& name() const { return m_name; }
  // The characters before the first child, without blanks, tabs and line ends.
  const std::string& text() const { return m_text; }
  const s_xml_element* first_child() const { return m_children.empty() ? nullptr : m_children.front().get(); }
  // Null after the last element of its level.
  const s_xml_element* next_sibling() const { return m_next; }

  // The attribute's value; empty when missing.
  std::string attribute(const std::string& name) const;
  // The value as C's atoi and atof read it (leading number, 0 without one);
  // false, `value` untouched, when the attribute is missing.
  bool attribute(const std::string& name, int& value) const;
  bool attribute(const std::string& name, float& value) const;

private:
  friend class s_xml_scanner;

  std::string m_name;
  std::string m_text;
  std::map<std::string, std::string> m_attributes; // a repeated name keeps its last value
  std::vector<std::unique_ptr<s_xml_element>> m_children;
  const s_xml_element* m_next = nullptr;
};

class KVR_EXPORT s_xml_document {
public:
  // Reads `length` bytes in the encoding named by `encoding`, or, when that
  // is empty, by the text's own declaration (windows-1251 without one; UTF-8
  // for a name not known). False, with the document empty, when the text
  // gives no characters or is longer or deeper than the bounds.
  bool parse(const char* data, int length, const std::string& encoding);

  // The code page the text was read in.
  int code_page() const { return m_code_page; }
  // The first top-level element; null for a document without one.
  const s_xml_element* first_element() const {
    return m_elements.empty() ? nullptr : m_elements.front().get();
  }

private:
  void clear();

  int m_code_page = 0;
  std::vector<std::unique_ptr<s_xml_element>> m_elements;
};

} // namespace s_core::s_resources
