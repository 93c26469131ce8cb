/*
 * Holds the registry-like store as a flat vector of entries, each either a bare key or a key with
 * a named value. It also converts the store to and from the line-based file form. Lookups scan the
 * vector in order and compare keys and names without regard to ASCII case. has_key and remove_tree
 * treat a key as covering every key below it at a '\' boundary. parse checks UTF-8 over the whole
 * text, then each line, and clears the store on any refusal; add_key and set_value apply the same
 * key and text rules.
 */
#include "hosts/chartbridge/component/s_registry_store.h"

#include <algorithm>

#include "platform/utf16.h"

namespace s_core::s_component {
namespace {

wchar_t ascii_lower(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
}

bool same_key(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

// `key` is `parent` or a key below it.
bool within(const std::wstring& key, const std::wstring& parent) {
  // The separator check keeps a mere prefix from matching. For example, "abc\def" is within "ABC",
  // but "abcdef" is not.
  return same_key(key, parent) || (key.size() > parent.size() && key[parent.size()] == L'\\' &&
                                   same_key(key.substr(0, parent.size()), parent));
}

// Strict UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool valid_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = uint8_t(text[i]);
    // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
    // 11110xxx gives 4. A continuation byte or 0xF8..0xFF as a lead gives 0 and fails.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size())
      return false;
    // The mask keeps the lead byte's payload bits. For length 2 it is 0x7F >> 2 = 0x1F, which
    // keeps five bits.
    uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = uint8_t(text[i + k]);
      if ((next >> 6) != 0x2)
        return false;
      code = code << 6 | (next & 0x3F);
    }
    // These are the smallest code points each length may encode. For example, C0 80 decodes to 0,
    // which is below 0x80, so that overlong form is refused.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

} // namespace

bool s_registry_store::valid_text(const std::wstring& text) {
  // The length is counted in wide characters, not UTF-8 bytes. Tab and newline are below 0x20, so
  // no key, name or value can break the line form.
  return text.size() < max_line_bytes && std::none_of(text.begin(), text.end(), [](wchar_t c) {
           return c < 0x20 || c == 0x7F || c > 0x10FFFF;
         });
}

bool s_registry_store::valid_key(const std::wstring& key) {
  if (key.empty() || !valid_text(key) || key.front() == L'\\' || key.back() == L'\\')
    return false;
  // A doubled separator would make an empty part.
  return key.find(L"\\\\") == std::wstring::npos;
}

s_registry_store::s_entry* s_registry_store::find(const std::wstring& key, bool has_value,
                                                  const std::wstring& name) {
  // has_value tells a bare key from a value entry. The name is compared only for value entries.
  for (s_entry& entry : m_entries)
    if (entry.has_value == has_value && same_key(entry.key, key) &&
        (!has_value || same_key(entry.name, name)))
      return &entry;
  return nullptr;
}

const s_registry_store::s_entry* s_registry_store::find(const std::wstring& key, bool has_value,
                                                        const std::wstring& name) const {
  // The const overload reuses the non-const search, which only reads the entries.
  return const_cast<s_registry_store*>(this)->find(key, has_value, name);
}

bool s_registry_store::add_key(const std::wstring& key) {
  if (!valid_key(key))
    return false;
  // has_key is also true when only a value or a subkey of the key exists, and then no bare entry
  // is added.
  if (!has_key(key))
    m_entries.push_back({key, false, {}, {}});
  return true;
}

bool s_registry_store::set_value(const std::wstring& key, const std::wstring& name,
                                 const std::wstring& value) {
  if (!valid_key(key) || !valid_text(name) || !valid_text(value))
    return false;
  if (s_entry* entry = find(key, true, name))
    entry->value = value;
  else
    m_entries.push_back({key, true, name, value});
  return true;
}

bool s_registry_store::value(const std::wstring& key, const std::wstring& name, std::wstring& out) const {
  const s_entry* entry = find(key, true, name);
  if (entry)
    out = entry->value;
  return entry != nullptr;
}

bool s_registry_store::has_key(const std::wstring& key) const {
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [&](const s_entry& e) { return within(e.key, key); });
}

void s_registry_store::remove_tree(const std::wstring& key) {
  std::erase_if(m_entries, [&](const s_entry& e) { return within(e.key, key); });
}

std::string s_registry_store::text() const {
  std::string text(header);
  text += '\n';
  for (const s_entry& entry : m_entries) {
    text += s_platform::to_utf8(entry.key);
    if (entry.has_value)
      text += '\t' + s_platform::to_utf8(entry.name) + '\t' + s_platform::to_utf8(entry.value);
    text += '\n';
  }
  return text;
}

bool s_registry_store::parse(std::string_view text, std::wstring& error) {
  m_entries.clear();
  const auto refuse = [&](const std::wstring& why, size_t line) {
    m_entries.clear();
    error = line ? L"line " + std::to_wstring(line) + L": " + why : why;
    return false;
  };
  if (text.size() > max_store_bytes)
    return refuse(L"the store is larger than " + std::to_wstring(max_store_bytes) + L" bytes", 0);
  if (!valid_utf8(text))
    return refuse(L"the store is not UTF-8 text", 0);
  size_t number = 0;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    // Every line, the last one included, must end in '\n'. Empty text skips the loop and is
    // refused below because number is still 0.
    if (end == std::string_view::npos)
      return refuse(L"the last line does not end", number + 1);
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (line.size() > max_line_bytes)
      return refuse(L"the line is too long", number);
    if (number == 1) {
      if (line != header)
        return refuse(L"not a component store", number);
      continue;
    }
    // The count is checked before each line is added, so the 4097th entry line is refused.
    if (m_entries.size() == max_entries)
      return refuse(L"more than " + std::to_wstring(max_entries) + L" entries", number);
    const size_t tab = line.find('\t');
    s_entry entry;
    // With no tab, substr(0, npos) takes the whole line as a bare key. An empty line gives an
    // empty key, which valid_key refuses.
    entry.key = s_platform::from_utf8(std::string(line.substr(0, tab)));
    if (tab != std::string_view::npos) {
      const size_t second = line.find('\t', tab + 1);
      if (second == std::string_view::npos)
        return refuse(L"a value needs a key, a name and the value", number);
      entry.has_value = true;
      entry.name = s_platform::from_utf8(std::string(line.substr(tab + 1, second - tab - 1)));
      // The value is everything after the second tab. A third tab would land inside the value,
      // where valid_text refuses it as a control character.
      entry.value = s_platform::from_utf8(std::string(line.substr(second + 1)));
    }
    if (!valid_key(entry.key) || !valid_text(entry.name) || !valid_text(entry.value))
      return refuse(L"a key, name or value the store cannot hold", number);
    // Entries are compared without regard to ASCII case, so the bare keys "A\B" and "a\b" count as
    // a repeat.
    if (find(entry.key, entry.has_value, entry.name))
      return refuse(L"a repeated entry", number);
    m_entries.push_back(std::move(entry));
  }
  if (number == 0)
    return refuse(L"not a component store", 0);
  return true;
}

} // namespace s_core::s_component
