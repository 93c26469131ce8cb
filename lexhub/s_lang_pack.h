#pragma once
#include <span>
#include <string_view>
#include <unordered_map>

#include "shared/i_lang_controller.h"

namespace s_core::s_resources {

// One row of a pack's table: an 8-bit key and its wide text. Packs keep
// their rows as constants, so texts live as long as the module is loaded.
struct s_lang_row {
  const char* key;
  const wchar_t* text;
};

// A language object over a pack's constant rows: the base of every pack,
// which differ only in their rows. The table is filled once, in the
// constructor, and read-only afterwards.
class s_lang_pack : public i_language {
public:
  const wchar_t* get_text(const char* key) override;

  // The answer for a key the table lacks.
  static constexpr const wchar_t* not_found = L"Not finded";

protected:
  explicit s_lang_pack(std::span<const s_lang_row> rows);

private:
  std::unordered_map<std::string_view, const wchar_t*> m_texts;
};

} // namespace s_core::s_resources
