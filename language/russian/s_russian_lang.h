#pragma once
#include <span>

#include "lexhub/s_lang_pack.h"

namespace s_core::s_resources {

// The Russian texts, one row per key in table order.
std::span<const s_lang_row> russian_rows();

// The language object of the Russian pack.
class s_russian_lang final : public s_lang_pack {
public:
  s_russian_lang() : s_lang_pack(russian_rows()) {}
};

} // namespace s_core::s_resources
