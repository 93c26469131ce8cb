#pragma once
#include <cstddef>
#include <string>

#include "shared/export.h"

// The encodings a font description may declare, and its text in the narrow
// encoding of this system (UTF-8).
namespace s_core::s_resources {

constexpr int code_page_utf8 = 65001;
constexpr int code_page_cp1251 = 1251;

// The code page of a lower-case encoding name ("utf-8", "windows-1251",
// "shift_jis", ...); 0 for a name not known.
KVR_EXPORT int code_page_of(const std::string& name);

// `size` bytes in the code page as UTF-8; a byte that is not part of a valid
// character becomes U+FFFD. False when the code page is not known or the
// text gives no characters.
KVR_EXPORT bool to_narrow_text(int code_page, const char* data, size_t size, std::string& out);

} // namespace s_core::s_resources
