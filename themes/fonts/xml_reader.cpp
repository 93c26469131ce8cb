#include "themes/fonts/xml_reader.h"

#include <locale.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <string_view>

#include "themes/fonts/code_page.h"

namespace s_core::s_resources {

namespace {

constexpr char blanks[] = " \t\r\n";

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value of the first `encoding="...` in the raw text, lower case;
// windows-1251 without one.
std::string declared_encoding(std::string_view text) {
  constexpr std::string_view key = "encoding=\"";
  const size_t at = text.find(key);
  if (at == std::string_view::npos)
    return "windows-1251";
  const size_t begin = at + key.size();
  const size_t end = std::min(text.find('"', begin), text.size());
  return std::string(text.substr(begin, end - begin));
}

void to_ascii_lower(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
}

} // namespace

float xml_number(const std::string& text) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return strtof_l(text.c_str(), nullptr, c_locale);
}

// Reads the markup of a converted text. The reader of one item stands just
// after its '<'; every read moves forward, so a text is scanned once.
class s_xml_scanner {
public:
  explicit s_xml_scanner(const std::string& text) : m_text(text) {}

  // Appends the top-level elements; false when the text nests too deep.
  bool read(std::vector<std::unique_ptr<s_xml_element>>& elements) {
    read_children(elements, 1);
    return !m_too_deep;
  }

private:
  enum class e_item { skipped, closing, element };

  bool stopped() const { return m_ended || m_too_deep; }
  bool at(std::string_view s) const { return std::string_view(m_text).substr(m_pos, s.size()) == s; }

  // Moves past the next '<'; false at the end of the text.
  bool next_markup() {
    const size_t lt = m_text.find('<', m_pos);
    m_pos = lt == std::string::npos ? m_text.size() : lt + 1;
    return lt != std::string::npos;
  }

  // Moves past the next '>', or to the end.
  void skip_tag() {
    const size_t gt = m_text.find('>', m_pos);
    m_pos = gt == std::string::npos ? m_text.size() : gt + 1;
  }

  void skip_blanks() {
    while (m_pos < m_text.size() && is_blank(m_text[m_pos]))
      ++m_pos;
  }

  // Items up to a closing tag (or the end), each element appended and
  // linked to the one before.
  void read_children(std::vector<std::unique_ptr<s_xml_element>>& children, int depth) {
    while (!stopped() && next_markup()) {
      std::unique_ptr<s_xml_element> element;
      // A closing tag outside every element closes nothing.
      if (read_item(element, depth) == e_item::closing && depth > 1)
        return;
      if (element) {
        if (!children.empty())
          children.back()->m_next = element.get();
        children.push_back(std::move(element));
      }
    }
  }

  e_item read_item(std::unique_ptr<s_xml_element>& out, int depth) {
    if (at("?") || at("!--")) {
      skip_tag();
      return e_item::skipped;
    }
    skip_blanks();
    if (at("/")) {
      // Closing tags end the open element whatever name they give.
      skip_tag();
      return e_item::closing;
    }
    if (depth > xml_max_depth) {
      m_too_deep = true;
      return e_item::skipped;
    }
    out = std::make_unique<s_xml_element>();
    s_xml_element& element = *out;
    const size_t name_end = std::min(m_text.find_first_of(" \t\r\n/>", m_pos), m_text.size());
    element.m_name = m_text.substr(m_pos, name_end - m_pos);
    m_pos = name_end;
    if (!read_attributes(element)) {
      // An attribute cut short ends the whole document where it stands.
      m_ended = true;
      return e_item::element;
    }
    const size_t list_end = m_pos;
    skip_tag();
    const bool empty = std::string_view(m_text).substr(list_end, m_pos - list_end).find_first_of("/!?") !=
                       std::string_view::npos;
    if (!empty) {
      read_text(element);
      read_children(element.m_children, depth + 1);
    }
    return e_item::element;
  }

  // False for an attribute without '=' or without its closing quote.
  bool read_attributes(s_xml_element& element) {
    for (;;) {
      skip_blanks();
      if (m_pos >= m_text.size() || at("/") || at(">") || at("?"))
        return true;
      const size_t equals = m_text.find('=', m_pos);
      if (equals == std::string::npos)
        return false;
      const size_t open = m_text.find_first_of("\"'", equals + 1);
      if (open == std::string::npos)
        return false;
      const size_t close = m_text.find(m_text[open], open + 1);
      if (close == std::string::npos)
        return false;
      std::string name = m_text.substr(m_pos, equals - m_pos);
      name.erase(name.find_last_not_of(blanks) + 1);
      element.m_attributes[name] = m_text.substr(open + 1, close - open - 1);
      m_pos = close + 1;
    }
  }

  void read_text(s_xml_element& element) {
    const size_t end = std::min(m_text.find('<', m_pos), m_text.size());
    for (; m_pos < end; ++m_pos)
      if (!is_blank(m_text[m_pos]))
        element.m_text += m_text[m_pos];
  }

  const std::string& m_text;
  size_t m_pos = 0;
  bool m_ended = false;
  bool m_too_deep = false;
};

std::string s_xml_element::attribute(const std::string& name) const {
  const auto it = m_attributes.find(name);
  return it == m_attributes.end() ? std::string() : it->second;
}

bool s_xml_element::attribute(const std::string& name, int& value) const {
  const auto it = m_attributes.find(name);
  if (it == m_attributes.end())
    return false;
  // atoi without its undefined overflow: out-of-range numbers stop at the int limits.
  value = int(std::clamp<long long>(std::strtoll(it->second.c_str(), nullptr, 10), INT_MIN, INT_MAX));
  return true;
}

bool s_xml_element::attribute(const std::string& name, float& value) const {
  const auto it = m_attributes.find(name);
  if (it == m_attributes.end())
    return false;
  value = xml_number(it->second);
  return true;
}

void s_xml_document::clear() {
  m_elements.clear();
  m_code_page = code_page_utf8;
}

bool s_xml_document::parse(const char* data, int length, const std::string& encoding) {
  clear();
  if (!data || length <= 0 || length > xml_max_bytes)
    return false;
  const std::string_view raw(data, size_t(length));
  std::string name = encoding.empty() ? declared_encoding(raw) : encoding;
  to_ascii_lower(name);
  if (const int code_page = code_page_of(name))
    m_code_page = code_page;
  try {
    std::string text;
    if (!to_narrow_text(m_code_page, raw.data(), raw.size(), text))
      return false;
    if (s_xml_scanner(text).read(m_elements))
      return true;
  } catch (const std::bad_alloc&) {
  }
  clear();
  return false;
}

} // namespace s_core::s_resources
