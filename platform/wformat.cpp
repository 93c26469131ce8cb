#include "platform/wformat.h"

#include <cwchar>
#include <vector>

namespace s_core::s_platform {
namespace {

bool is_flag(wchar_t c) { return c == L'-' || c == L'+' || c == L' ' || c == L'#' || c == L'0'; }

// Walks the conversions of a format, calling emit for literal text and
// convert(prefix up to the length modifier, length, conversion letter).
template <class Literal, class Convert> void walk(const wchar_t* f, Literal literal, Convert convert) {
  while (*f) {
    if (*f != L'%') {
      literal(*f++);
      continue;
    }
    if (f[1] == L'%') {
      literal(L'%');
      literal(L'%');
      f += 2;
      continue;
    }
    std::wstring spec = L"%";
    ++f;
    while (is_flag(*f))
      spec += *f++;
    while (*f == L'*' || (*f >= L'0' && *f <= L'9'))
      spec += *f++;
    if (*f == L'.') {
      spec += *f++;
      while (*f == L'*' || (*f >= L'0' && *f <= L'9'))
        spec += *f++;
    }
    std::wstring length;
    if (f[0] == L'I' && f[1] == L'6' && f[2] == L'4') {
      length = L"ll";
      f += 3;
    } else if (f[0] == L'I' && f[1] == L'3' && f[2] == L'2') {
      f += 3;
    } else {
      while (*f == L'h' || *f == L'l' || *f == L'L' || *f == L'z' || *f == L'j' || *f == L't' ||
             *f == L'q')
        length += *f++;
    }
    if (!*f) {
      // A dangling '%' is printed as text rather than read as a conversion.
      literal(L'%');
      literal(L'%');
      for (size_t i = 1; i < spec.size(); ++i)
        literal(spec[i]);
      for (wchar_t c : length)
        literal(c);
      return;
    }
    convert(spec, length, *f++);
  }
}

}  // namespace

std::wstring translate_wide_format(const wchar_t* format) {
  std::wstring out;
  if (!format)
    return out;
  walk(
      format, [&](wchar_t c) { out += c; },
      [&](const std::wstring& spec, const std::wstring& length, wchar_t conv) {
        out += spec;
        switch (conv) {
        case L's':
        case L'c':
          // Windows wide functions: bare %s/%c and %l? are wide, %h? narrow.
          out += (length == L"h") ? L"" : L"l";
          out += conv;
          break;
        case L'S':
          out += (length == L"l") ? L"ls" : L"s";
          break;
        case L'C':
          out += (length == L"l") ? L"lc" : L"c";
          break;
        default:
          out += length;
          out += conv;
        }
      });
  return out;
}

std::wstring vformat_wide(size_t limit, const wchar_t* format, va_list args) {
  if (!format)
    return {};
  const std::wstring fmt = translate_wide_format(format);
  // glibc returns -1 on truncation without saying how much was needed: grow
  // up to a bound, then cut.
  size_t cap = limit + 1 < 256 ? 256 : limit + 1;
  constexpr size_t max_cap = 1u << 20;
  for (;;) {
    std::vector<wchar_t> buf(cap);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vswprintf(buf.data(), cap, fmt.c_str(), copy);
    va_end(copy);
    if (n >= 0) {
      std::wstring s(buf.data(), size_t(n));
      if (s.size() > limit)
        s.resize(limit);
      return s;
    }
    if (cap >= max_cap) {
      buf[cap - 1] = L'\0';
      std::wstring s(buf.data());
      if (s.size() > limit)
        s.resize(limit);
      return s;
    }
    cap *= 4;
  }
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
  if (format)
    walk(
        format, [](wchar_t) {},
        [&](const std::wstring&, const std::wstring&, wchar_t conv) { out += conv; });
  return out;
}

}  // namespace s_core::s_platform
