/*
 * Turns language keys and transceiver configurations into the wide strings the dialogs show.
 */
#include "dlgpack/framework/texts.h"

#include <cwchar>

#include "shared/i_lang_controller.h"
#include "shared/transceiver_name.h"

namespace s_core::s_dlgpack {

std::wstring text_of(s_resources::i_language* language, const char* key) {
  if (const wchar_t* text = language ? language->get_text(key) : nullptr)
    return text;
  // Widened one char at a time, which reads right for ASCII keys.
  return std::wstring(key, key + std::char_traits<char>::length(key));
}

std::wstring decimal(int value) {
  return std::to_wstring(value);
}

std::wstring transceiver_label(const s_data::s_cfg_sounder_struct& cfg) {
  // The tab's name, followed by the formatted serial number.
  return named_caption(transceiver_name(cfg.source_id), serial_label(cfg.serial_number));
}

} // namespace s_core::s_dlgpack
