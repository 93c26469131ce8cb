#include "platform/wformat.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/utf16.h"

namespace s_core::s_platform {
namespace {

// Widths and precisions past this add nothing a cut line could show.
constexpr int max_field = 1 << 16;

// One conversion as written: "%-*.3ls" is flags "-", a '*' width,
// precision "3", length "l" and letter 's'.
struct s_spec {
  std::wstring flags;
  bool width_arg = false;
  std::wstring width;
  bool has_precision = false;
  bool precision_arg = false;
  std::wstring precision;
  std::wstring length;
  wchar_t letter = 0;
  std::wstring text; // the conversion as written, for unknown letters

  bool narrow() const { return length == L"h" || ((letter == L'S' || letter == L'C') && length.empty()); }
  // Integers of every length but these are 64 bits wide.
  bool wide_integer() const { return !length.empty() && length != L"h" && length != L"hh"; }
};

// What a conversion letter reads. Anything else after a '%' is printed as
// written and takes no argument.
enum class e_kind { none, signed_integer, unsigned_integer, floating, pointer, text, character, count };

e_kind kind_of(wchar_t letter) {
  switch (letter) {
  case L'd':
  case L'i': return e_kind::signed_integer;
  case L'u':
  case L'o':
  case L'x':
  case L'X': return e_kind::unsigned_integer;
  case L'f':
  case L'F':
  case L'e':
  case L'E':
  case L'g':
  case L'G':
  case L'a':
  case L'A': return e_kind::floating;
  case L'p': return e_kind::pointer;
  case L's':
  case L'S': return e_kind::text;
  case L'c':
  case L'C': return e_kind::character;
  case L'n': return e_kind::count;
  default: return e_kind::none;
  }
}

bool is_flag(wchar_t c) {
  return c == L'-' || c == L'+' || c == L' ' || c == L'#' || c == L'0';
}
bool is_digit(wchar_t c) {
  return c >= L'0' && c <= L'9';
}

// Walks a format: literal(c) for text, convert(spec) for each conversion.
template <class Literal, class Convert> void walk(const wchar_t* f, Literal literal, Convert convert) {
  while (*f) {
    if (*f != L'%') {
      literal(*f++);
      continue;
    }
    if (f[1] == L'%') {
      literal(L'%');
      f += 2;
      continue;
    }
    const wchar_t* start = f++;
    s_spec s;
    while (is_flag(*f))
      s.flags += *f++;
    if (*f == L'*') {
      s.width_arg = true;
      ++f;
    } else {
      while (is_digit(*f))
        s.width += *f++;
    }
    if (*f == L'.') {
      s.has_precision = true;
      ++f;
      if (*f == L'*') {
        s.precision_arg = true;
        ++f;
      } else {
        while (is_digit(*f))
          s.precision += *f++;
      }
    }
    if (f[0] == L'I' && f[1] == L'6' && f[2] == L'4') {
      s.length = L"ll";
      f += 3;
    } else if (f[0] == L'I' && f[1] == L'3' && f[2] == L'2') {
      f += 3;
    } else {
      while (*f == L'h' || *f == L'l' || *f == L'L' || *f == L'z' || *f == L'j' || *f == L't' || *f == L'q' ||
             *f == L'w')
        s.length += *f++;
      if (s.length == L"w")
        s.length = L"l"; // wide text or character
    }
    if (!*f) {
      // A dangling '%' is printed as text rather than read as a conversion.
      for (const wchar_t* p = start; p != f; ++p)
        literal(*p);
      return;
    }
    s.letter = *f++;
    s.text.assign(start, f);
    convert(s);
  }
}

// A number of a width or precision, bounded.
int field(const std::wstring& digits) {
  long v = 0;
  for (wchar_t c : digits) {
    v = v * 10 + (c - L'0');
    if (v > max_field)
      return max_field;
  }
  return int(v);
}

// Pads `text` to `width` with blanks, on the right with the '-' flag.
void append_padded(std::wstring& out, const std::wstring& text, const s_spec& s, int width) {
  const bool left = s.flags.find(L'-') != std::wstring::npos;
  const size_t pad = width > 0 && size_t(width) > text.size() ? size_t(width) - text.size() : 0;
  if (!left)
    out.append(pad, L' ');
  out += text;
  if (left)
    out.append(pad, L' ');
}

// A number through the C library, which needs no character conversion for it.
template <class T>
void append_number(std::wstring& out, const s_spec& s, int width, int precision, const wchar_t* length,
                   T value) {
  std::wstring fmt = L"%" + s.flags;
  if (width >= 0)
    fmt += std::to_wstring(width);
  if (precision >= 0)
    fmt += L"." + std::to_wstring(precision);
  fmt += length;
  fmt += s.letter;
  std::vector<wchar_t> buf(size_t(width > 0 ? width : 0) + size_t(precision > 0 ? precision : 0) + 512);
  const int n = std::swprintf(buf.data(), buf.size(), fmt.c_str(), value);
  if (n > 0)
    out.append(buf.data(), size_t(n));
}

// Every 64-bit integer type is passed alike on this platform.
static_assert(sizeof(long) == 8 && sizeof(intmax_t) == 8 && sizeof(ptrdiff_t) == 8);

long long signed_argument(const s_spec& s, va_list& args) {
  if (s.wide_integer())
    return va_arg(args, long long);
  const int v = va_arg(args, int);
  return s.length == L"hh" ? (long long)(signed char)v : s.length == L"h" ? (long long)(short)v : v;
}

unsigned long long unsigned_argument(const s_spec& s, va_list& args) {
  if (s.wide_integer())
    return va_arg(args, unsigned long long);
  const unsigned v = va_arg(args, unsigned);
  return s.length == L"hh" ? (unsigned char)v : s.length == L"h" ? (unsigned short)v : v;
}

// The text a string conversion prints, at most `precision` characters (for
// narrow text: bytes read) when precision is not negative.
std::wstring string_argument(const s_spec& s, int precision, va_list& args) {
  if (s.narrow()) {
    const char* p = va_arg(args, const char*);
    if (!p)
      return L"(null)";
    return from_utf8(std::string(p, precision < 0 ? std::strlen(p) : strnlen(p, size_t(precision))));
  }
  const wchar_t* p = va_arg(args, const wchar_t*);
  if (!p)
    return L"(null)";
  return std::wstring(p, precision < 0 ? std::wcslen(p) : wcsnlen(p, size_t(precision)));
}

std::wstring char_argument(const s_spec& s, va_list& args) {
  if (s.narrow())
    return from_utf8(std::string(1, char(va_arg(args, int))));
  return std::wstring(1, wchar_t(va_arg(args, wint_t)));
}

void convert_one(std::wstring& out, const s_spec& s, va_list& args) {
  const e_kind kind = kind_of(s.letter);
  if (kind == e_kind::none) {
    out += s.text;
    return;
  }
  int width = s.width_arg ? va_arg(args, int) : s.width.empty() ? -1 : field(s.width);
  int precision = s.precision_arg ? va_arg(args, int) : s.has_precision ? field(s.precision) : -1;
  s_spec spec = s;
  if (width < -max_field || width > max_field)
    width = width < 0 ? -max_field : max_field;
  if (width < 0 && s.width_arg) { // a negative '*' width means left-justified
    spec.flags += L'-';
    width = -width;
  }
  if (precision > max_field)
    precision = max_field;
  switch (kind) {
  case e_kind::signed_integer:
    append_number(out, spec, width, precision, L"ll", signed_argument(s, args));
    break;
  case e_kind::unsigned_integer:
    append_number(out, spec, width, precision, L"ll", unsigned_argument(s, args));
    break;
  case e_kind::floating:
    if (s.length == L"L")
      append_number(out, spec, width, precision, L"L", va_arg(args, long double));
    else
      append_number(out, spec, width, precision, L"", va_arg(args, double));
    break;
  case e_kind::pointer: append_number(out, spec, width, -1, L"", va_arg(args, void*)); break;
  case e_kind::text: append_padded(out, string_argument(s, precision, args), spec, width); break;
  case e_kind::character: append_padded(out, char_argument(s, args), spec, width); break;
  case e_kind::count: va_arg(args, void*); break; // never written through
  case e_kind::none: break;
  }
}

} // namespace

std::wstring vformat_wide(size_t limit, const wchar_t* format, va_list args) {
  std::wstring out;
  if (!format)
    return out;
  va_list copy;
  va_copy(copy, args);
  walk(
      format,
      [&](wchar_t c) {
        if (out.size() <= limit)
          out += c;
      },
      [&](const s_spec& s) {
        // Past the limit nothing more shows: later arguments need not be read.
        if (out.size() <= limit)
          convert_one(out, s, copy);
      });
  va_end(copy);
  if (out.size() > limit)
    out.resize(limit);
  return out;
}

std::wstring format_wide(size_t limit, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring s = vformat_wide(limit, format, args);
  va_end(args);
  return s;
}

std::wstring format_conversions(const wchar_t* format) {
  std::wstring out;
  if (!format)
    return out;
  walk(
      format, [](wchar_t) {},
      [&](const s_spec& s) {
        const e_kind kind = kind_of(s.letter);
        if (kind == e_kind::none)
          return;
        if (s.width_arg)
          out += L'*';
        if (s.precision_arg)
          out += L'*';
        if (kind == e_kind::text)
          out += s.narrow() ? L'S' : L's';
        else if (kind == e_kind::character)
          out += s.narrow() ? L'C' : L'c';
        else if ((kind == e_kind::signed_integer || kind == e_kind::unsigned_integer) && s.wide_integer())
          out += std::wstring(L"l") + s.letter;
        else if (kind == e_kind::floating && s.length == L"L")
          out += std::wstring(L"L") + s.letter;
        else
          out += s.letter;
      });
  return out;
}

std::wstring format_checked(size_t limit, const wchar_t* format, const wchar_t* conversions, ...) {
  const std::wstring text = format ? format : L"";
  const std::wstring expected = conversions ? conversions : L"";
  std::wstring used;
  if (format_conversions(text.c_str()) == expected) {
    used = text;
  } else {
    // The text as plain characters, then one conversion per argument.
    for (wchar_t c : text)
      used += c == L'%' ? std::wstring(L"%%") : std::wstring(1, c);
    for (size_t i = 0; i < expected.size(); ++i) {
      const wchar_t letter = expected[i];
      if (letter == L'*')
        return text.substr(0, limit); // no room for a width argument here
      used += L" %";
      if ((letter == L'l' || letter == L'L') && i + 1 < expected.size()) {
        used += letter == L'l' ? L"ll" : L"L";
        used += expected[++i];
      } else {
        used += letter;
      }
    }
  }
  va_list args;
  va_start(args, conversions);
  std::wstring out = vformat_wide(limit, used.c_str(), args);
  va_end(args);
  return out;
}

} // namespace s_core::s_platform
