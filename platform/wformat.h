#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

// Wide printf with the formats' original meaning, whatever the C library does:
// %s and %c take wide text and a wide character, %S and %C narrow ones,
// %hs/%hc are narrow, %ls/%lc and %ws/%wc wide, %I64d/%I64u/%I64x take 64-bit
// integers. Narrow text is read as UTF-8 (bytes that are not UTF-8 become
// U+FFFD), so it never depends on the process locale. %n writes nothing.
namespace s_core::s_platform {

// Formats into at most `limit` wide characters (terminator not counted);
// longer output is cut.
std::wstring vformat_wide(size_t limit, const wchar_t* format, va_list args);
std::wstring format_wide(size_t limit, const wchar_t* format, ...);

// The arguments a format takes, in order, so that a text from outside (a
// language pack) can be checked against the arguments its caller passes
// before it is used as a format: "%d of %s" gives "ds". Two formats take the
// same arguments when they give the same text.
// - A '*' width or precision takes an int argument and gives '*' before its
//   conversion's letter: "%*s" gives "*s", "%-*.*f" gives "**f".
// - Text conversions give the kind of argument they read, however spelled:
//   's' wide text (%s, %ls, %ws), 'S' narrow text (%S, %hs), 'c' a wide
//   character (%c, %lc, %wc), 'C' a narrow one (%C, %hc).
// - Other conversions give their letter, after 'l' when an integer argument
//   is 64 bits wide (%ld, %lld, %I64d, %zu, ... give "ld", "lu") or 'L' when
//   a floating one is a long double (%Lf gives "Lf"); lengths that do not
//   change the argument (%hd, %lf) are not shown.
// - "%%", a '%' that ends the format and a '%' followed by no conversion
//   letter ("%y", "%w*s") are printed as text and give nothing.
std::wstring format_conversions(const wchar_t* format);

// A format from outside (a language pack) filled with arguments of the kinds
// `conversions` names, as format_conversions gives them ("sd": a wide text,
// then an int). A format that takes any other arguments is never used as
// one: its text is shown as it stands, followed by each argument after a
// blank, so nothing the caller passed is lost and nothing it did not pass is
// read. Null counts as an empty text.
std::wstring format_checked(size_t limit, const wchar_t* format, const wchar_t* conversions, ...);

} // namespace s_core::s_platform
