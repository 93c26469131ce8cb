#pragma once
#include <span>

#include "lexhub/s_lang_pack.h"

namespace s_core::s_resources {

// The English texts, one row per key in table order.
std::span<const s_lang_row> english_rows();

// The language object of the English pack.
class s_english_lang final : public s_lang_pack {
public:
  s_english_lang() : s_lang_pack(english_rows()) {}
};

} // namespace s_core::s_resources
