/*
 * Scans a document's raw bytes before the parser does, refusing a document type declaration,
 * encodings whose markup is not ASCII, and shapes past the limits. The first bytes pick 8-bit
 * units or 16-bit units of one byte order, and a byte-order mark is skipped. s_units then reads
 * either form as code points, so one scan serves UTF-8 and UTF-16. The scan jumps from each '<'
 * past the markup it opens, and markup it cannot finish is left to the library.
 */
#include "config/xml_limits.h"

#include <string_view>

namespace s_core::s_xml {
namespace {

constexpr size_t npos = size_t(-1);

// The document as code units: bytes, or 16-bit units of either order. Markup
// characters are ASCII in every form scanned here.
class s_units {
public:
  s_units(const uint8_t* bytes, size_t size, unsigned width, bool big_endian)
      : m_bytes(bytes), m_count(size / width), m_width(width), m_big(big_endian) {}

  size_t size() const { return m_count; }
  char32_t operator[](size_t i) const {
    if (m_width == 1)
      return m_bytes[i];
    const uint8_t a = m_bytes[2 * i], b = m_bytes[2 * i + 1];
    // Bytes 0x3C 0x00 give 0x003C, '<', when little-endian and 0x3C00 when big-endian.
    return m_big ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
  }
  bool starts(size_t at, std::string_view text) const {
    if (at + text.size() > m_count)
      return false;
    for (size_t k = 0; k < text.size(); ++k)
      if ((*this)[at + k] != char32_t(uint8_t(text[k])))
        return false;
    return true;
  }
  // The position just past the next `text` from `at`, npos when there is none.
  size_t after(size_t at, std::string_view text) const {
    for (size_t i = at; i + text.size() <= m_count; ++i)
      if (starts(i, text))
        return i + text.size();
    return npos;
  }

private:
  const uint8_t* m_bytes;
  size_t m_count;
  unsigned m_width;
  bool m_big;
};

bool is_space(char32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string upper_ascii(const s_units& u, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    const char32_t c = u[i];
    // Non-ASCII units become '?' so they cannot match an ASCII name; for example, 'utf-8' becomes
    // 'UTF-8'.
    out += c < 128 ? char(c >= 'a' && c <= 'z' ? c - 32 : c) : '?';
  }
  return out;
}

// The encoding named by an XML declaration at `at`, empty when none is named.
std::string declared_encoding(const s_units& u, size_t at) {
  // Whitespace must follow '<?xml', so an instruction such as '<?xml-stylesheet' is not read as
  // the declaration.
  if (!u.starts(at, "<?xml") || at + 5 >= u.size() || !is_space(u[at + 5]))
    return {};
  const size_t end = u.after(at, "?>");
  const std::string decl = upper_ascii(u, at, end == npos ? u.size() : end);
  size_t i = decl.find("ENCODING");
  if (i == std::string::npos)
    return {};
  i += 8;
  // Whitespace and '=' are skipped in any order, so 'ENCODING = "UTF-8"' reaches the quote.
  while (i < decl.size() && (is_space(char32_t(decl[i])) || decl[i] == '='))
    ++i;
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
    return {};
  // The value ends at the same quote it began with; without one the name is empty and counts as
  // none declared.
  const size_t close = decl.find(decl[i], i + 1);
  return close == std::string::npos ? std::string() : decl.substr(i + 1, close - i - 1);
}

bool ascii_compatible(const std::string& name) {
  const auto begins = [&](const char* p) { return name.rfind(p, 0) == 0; };
  return name.empty() || name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII" ||
         name == "LATIN1" || begins("ISO-8859-") || begins("WINDOWS-125");
}

bool utf16_name(const std::string& name) {
  return name.empty() || name == "UTF-16" || name == "UTF-16LE" || name == "UTF-16BE";
}

} // namespace

bool check_markup(const uint8_t* b, size_t size, const s_markup_limits& limits, std::wstring& reason) {
  // The form of the units, from the first bytes as XML's encoding detection
  // does; a byte-order mark is skipped.
  const auto first = [&](std::initializer_list<uint8_t> head) {
    if (size < head.size())
      return false;
    size_t k = 0;
    for (uint8_t v : head)
      if (b[k++] != v)
        return false;
    return true;
  };
  unsigned width = 1;
  bool big = false;
  size_t skip = 0;
  // UCS-4 and EBCDIC starts are tested first, because UCS-4 little-endian with its mark also
  // begins FF FE and would otherwise pass as UTF-16.
  if (first({0, 0, 0xFE, 0xFF}) || first({0xFF, 0xFE, 0, 0}) || first({0, 0, 0, '<'}) ||
      first({'<', 0, 0, 0}) || first({0x4C, 0x6F, 0xA7, 0x94})) {
    reason = L"unsupported encoding";
    return false;
  }
  if (first({0xEF, 0xBB, 0xBF})) {
    skip = 3;
  } else if (first({0xFF, 0xFE}) || first({'<', 0})) {
    // Without a mark, '<' followed by a zero byte is read as little-endian UTF-16; with a mark,
    // the mark's two bytes are skipped.
    width = 2, skip = first({0xFF, 0xFE}) ? 2 : 0;
  } else if (first({0xFE, 0xFF}) || first({0, '<'})) {
    width = 2, big = true, skip = first({0xFE, 0xFF}) ? 2 : 0;
  }
  const s_units u(b + skip, size - skip, width, big);
  const std::string encoding = declared_encoding(u, 0);
  // The declared name must fit the detected width. For example, 16-bit units declaring UTF-8 are
  // refused, since the library would read those bytes otherwise than this scan did.
  if (width == 1 ? !ascii_compatible(encoding) : !utf16_name(encoding)) {
    reason = L"unsupported encoding";
    return false;
  }

  unsigned depth = 0, elements = 0, total_attributes = 0;
  size_t i = 0;
  while (i < u.size()) {
    if (u[i] != '<') {
      ++i;
      continue;
    }
    size_t next = npos;
    if (u.starts(i, "<?")) {
      next = u.after(i + 2, "?>");
    } else if (u.starts(i, "<!--")) {
      next = u.after(i + 4, "-->");
    } else if (u.starts(i, "<![CDATA[")) {
      next = u.after(i + 9, "]]>");
    } else if (u.starts(i, "<!")) {
      reason = L"document type declarations are not allowed";
      return false;
    } else if (u.starts(i, "</")) {
      next = u.after(i + 2, ">");
      // Depth never drops below zero, so stray end tags cannot offset later nesting.
      if (depth > 0)
        --depth;
    } else {
      // A start tag: attributes are counted by their '=' outside quoted values.
      unsigned attributes = 0;
      char32_t quote = 0;
      size_t k = i + 1;
      for (; k < u.size(); ++k) {
        const char32_t c = u[k];
        // Inside a quoted value only the same quote ends it, so '=' or '>' there counts for
        // nothing.
        if (quote) {
          if (c == quote)
            quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '=') {
          ++attributes;
        } else if (c == '>') {
          break;
        }
      }
      if (k == u.size())
        return true; // unterminated: the library refuses it
      if (attributes > limits.max_attributes) {
        reason = L"too many attributes on one element";
        return false;
      }
      total_attributes += attributes;
      if (++elements > limits.max_elements || total_attributes > limits.max_total_attributes) {
        reason = L"too many elements or attributes";
        return false;
      }
      // A tag ending in '/>' opens no element. With max_depth 100, the 101st element open at once
      // is refused.
      if (u[k - 1] != '/' && ++depth > limits.max_depth) {
        reason = L"elements nested too deep";
        return false;
      }
      next = k + 1;
    }
    if (next == npos)
      return true; // unterminated markup: the library refuses it
    i = next;
  }
  return true;
}

} // namespace s_core::s_xml
