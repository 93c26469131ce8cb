#pragma once
#include <cstdint>
#include <string>

#include "shared/s_data_sounder.h"
#include "shared/transceiver_name.h" // serial_label, which the pages use

namespace s_core::s_resources {
class i_language;
}

namespace s_core::s_dlgpack {

// The text of a language key, copied at once; without a language (or a text)
// the key itself, so that an untranslated control still says what it is.
std::wstring text_of(s_resources::i_language* language, const char* key);

// A number as the dialogs write it into edits.
std::wstring decimal(int value);

// A transceiver's tab: its name, as the echogram's views give it
// (shared/transceiver_name.h), then its serial number: "3. 01041144".
std::wstring transceiver_label(const s_data::s_cfg_sounder_struct& cfg);

} // namespace s_core::s_dlgpack
