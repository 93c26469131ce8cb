#pragma once
#include <algorithm>
#include <cwctype>
#include <string>

namespace s_core::s_dlgpack {

// Whether name `a` comes before `b` as a Windows folder lists them:
// character by character, upper and lower case alike. The choosers list
// their files so, as the file system's own order is arbitrary.
inline bool by_name(const std::wstring& a, const std::wstring& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
    return std::towupper(wint_t(x)) < std::towupper(wint_t(y));
  });
}

// Whether two names are one file's on a Windows folder: upper and lower
// case alike.
inline bool same_name(const std::wstring& a, const std::wstring& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
    return std::towupper(wint_t(x)) == std::towupper(wint_t(y));
  });
}

} // namespace s_core::s_dlgpack
