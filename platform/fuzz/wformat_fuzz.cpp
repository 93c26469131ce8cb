// Arbitrary text as a format from outside (a language pack): once its
// placeholders match what a caller passes, formatting it must be safe and stay
// within the limit.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/utf16.h"
#include "platform/wformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace s_core::s_platform;
  const std::wstring format = from_utf8(std::string(reinterpret_cast<const char*>(data), size));
  const std::wstring letters = format_conversions(format.c_str());
  constexpr size_t limit = 1023;
  std::wstring out;
  if (letters.empty())
    out = format_wide(limit, format.c_str());
  else if (letters == L"s")
    out = format_wide(limit, format.c_str(), L"wide \x416");
  else if (letters == L"d" || letters == L"x" || letters == L"u")
    out = format_wide(limit, format.c_str(), -123456);
  else if (letters == L"f" || letters == L"g" || letters == L"e")
    out = format_wide(limit, format.c_str(), 3.25);
  else if (letters == L"Sd")
    out = format_wide(limit, format.c_str(), "caf\xC3\xA9", 7);
  else if (letters == L"*s")
    out = format_wide(limit, format.c_str(), 12, L"w");
  else if (letters == L"*d")
    out = format_wide(limit, format.c_str(), -12, 5);
  else if (letters == L"c" || letters == L"C")
    out = format_wide(limit, format.c_str(), int('q'));
  if (out.size() > limit)
    std::abort();
  return 0;
}
