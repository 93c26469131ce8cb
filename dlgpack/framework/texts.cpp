#include "dlgpack/framework/texts.h"

#include "shared/i_lang_controller.h"

namespace s_core::s_dlgpack {

std::wstring text_of(s_resources::i_language* language, const char* key) {
  if (const wchar_t* text = language ? language->get_text(key) : nullptr)
    return text;
  return std::wstring(key, key + std::char_traits<char>::length(key));
}

std::wstring decimal(int value) {
  return std::to_wstring(value);
}

} // namespace s_core::s_dlgpack
