/*
 * Indexes a pack's constant rows by key once, then answers each lookup with that row's text or
 * not_found.
 */
#include "lexhub/s_lang_pack.h"

namespace s_core::s_resources {

s_lang_pack::s_lang_pack(std::span<const s_lang_row> rows) {
  m_texts.reserve(rows.size());
  // On a duplicate key, emplace keeps the first row.
  for (const s_lang_row& row : rows)
    m_texts.emplace(row.key, row.text);
}

const wchar_t* s_lang_pack::get_text(const char* key) {
  if (!key)
    return not_found;
  const auto it = m_texts.find(key);
  return it == m_texts.end() ? not_found : it->second;
}

} // namespace s_core::s_resources
