#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

// Wide printf with the formats' original meaning, whatever the C library does:
// %s and %c take wide text and a wide character, %S and %C narrow ones,
// %hs/%ls and %hc/%lc are explicit, %I64d/%I64u/%I64x take 64-bit integers.
namespace s_core::s_platform {

// Rewrites a format to the glibc spelling of the same conversions.
std::wstring translate_wide_format(const wchar_t* format);

// Formats into at most `limit` wide characters (terminator not counted);
// longer output is cut.
std::wstring vformat_wide(size_t limit, const wchar_t* format, va_list args);
std::wstring format_wide(size_t limit, const wchar_t* format, ...);

// The conversion letters of a format in order ("%d of %s" gives "ds");
// lets callers check a text from outside before using it as a format.
std::wstring format_conversions(const wchar_t* format);

}  // namespace s_core::s_platform
