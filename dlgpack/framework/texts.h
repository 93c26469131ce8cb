#pragma once
#include <cstdint>
#include <string>

namespace s_core::s_resources {
class i_language;
}

namespace s_core::s_dlgpack {

// The text of a language key, copied at once; without a language (or a text)
// the key itself, so that an untranslated control still says what it is.
std::wstring text_of(s_resources::i_language* language, const char* key);

// A number as the dialogs write it into edits.
std::wstring decimal(int value);

// A transceiver's serial number as its information shows it: its four
// bytes, lowest first, each in at least two digits. (Its tabs show its name,
// shared/transceiver_name.h.)
std::wstring serial_label(uint32_t serial);

} // namespace s_core::s_dlgpack
