/*
 * Converts between wide strings, whose every wchar_t is taken as one whole code point, and UTF-16
 * or UTF-8. All UTF-16 encoders go through encode16, which hands each unit to a callback. Building
 * a u16string, appending little-endian bytes, writing in place and counting units therefore give
 * the same units. Both UTF-16 decoders go through decode16 with a function that fetches unit i.
 * Values that are not characters, unpaired surrogates and malformed UTF-8 each come out as U+FFFD
 * instead of failing.
 */
#include "platform/utf16.h"

namespace s_core::s_platform {
namespace {

// Stands in for every value that cannot be encoded or decoded, in both directions.
constexpr char32_t replacement = 0xFFFD;

// The cast to uint32_t turns a negative wchar_t into a huge value, so it is replaced too; 0x110000
// and 0xDC00 both give 0xFFFD.
char32_t sanitize(wchar_t c) {
  const auto cp = static_cast<uint32_t>(c);
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return replacement;
  return cp;
}

// Example: 0x1F41F gives v = 0xF41F, a high unit of 0xD800 + 0x3D = 0xD83D and a low unit of
// 0xDC00 + 0x1F = 0xDC1F.
template <class Emit> void encode16(std::wstring_view text, Emit emit) {
  for (wchar_t wc : text) {
    const char32_t cp = sanitize(wc);
    if (cp >= 0x10000) {
      const char32_t v = cp - 0x10000;
      emit(char16_t(0xD800 + (v >> 10)));
      emit(char16_t(0xDC00 + (v & 0x3FF)));
    } else {
      emit(char16_t(cp));
    }
  }
}

// The caller's string is cleared but its storage is kept, so assign_utf16le reuses a block that is
// already large enough; reserving `count` is enough because no unit yields more than one wchar_t.
template <class Unit> void decode16(size_t count, Unit unit, std::wstring& out) {
  out.clear();
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const char16_t u = unit(i);
    // A pair needs a following unit: a high surrogate in the last place falls through and becomes
    // U+FFFD.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
      const char16_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Reverses encode16: 0xD83D, 0xDC1F gives 0x10000 + (0x3D << 10) + 0x1F = 0x1F41F.
        out.push_back(wchar_t(0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00)));
        ++i;
        continue;
      }
    }
    // A high surrogate without a low one is replaced alone, and the unit after it is decoded on
    // its own at the next step, so {0xD83D, 'b'} gives U+FFFD then 'b'.
    out.push_back((u >= 0xD800 && u <= 0xDFFF) ? wchar_t(replacement) : wchar_t(u));
  }
}

template <class Unit> std::wstring decode16(size_t count, Unit unit) {
  std::wstring out;
  decode16(count, unit, out);
  return out;
}

// Byte 2i is the low half, byte 2i+1 the high half.
char16_t unit_le(const uint8_t* bytes, size_t i) {
  return char16_t(bytes[2 * i] | (char16_t(bytes[2 * i + 1]) << 8));
}

}  // namespace

std::u16string to_utf16(const std::wstring& text) {
  std::u16string out;
  out.reserve(text.size());
  encode16(text, [&](char16_t u) { out.push_back(u); });
  return out;
}

std::wstring from_utf16(const char16_t* units, size_t count) {
  return decode16(count, [&](size_t i) { return units[i]; });
}

void append_utf16le(std::vector<uint8_t>& out, const std::wstring& text) {
  encode16(text, [&](char16_t u) {
    out.push_back(uint8_t(u & 0xFF));
    out.push_back(uint8_t(u >> 8));
  });
}

// Halving drops an odd trailing byte, so three bytes decode as one unit.
std::wstring decode_utf16le(const uint8_t* bytes, size_t byte_count) {
  return decode16(byte_count / 2, [&](size_t i) { return unit_le(bytes, i); });
}

// Counts with the same sanitizing as the writers, so the result is exactly half the bytes that
// write_utf16le writes.
size_t utf16_length(std::wstring_view text) {
  size_t units = 0;
  encode16(text, [&](char16_t) { ++units; });
  return units;
}

// The caller must give room for 2 * utf16_length(text) bytes; the pointer returned is one past the
// last byte written.
uint8_t* write_utf16le(uint8_t* out, std::wstring_view text) {
  encode16(text, [&](char16_t u) {
    *out++ = uint8_t(u & 0xFF);
    *out++ = uint8_t(u >> 8);
  });
  return out;
}

void assign_utf16le(std::wstring& out, const uint8_t* bytes, size_t byte_count) {
  const auto unit = [&](size_t i) { return unit_le(bytes, i); };
  decode16(byte_count / 2, unit, out);
}

// Sanitizing first keeps surrogates and out-of-range values out of the output; 0xE9 becomes C3 A9.
std::string to_utf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    const char32_t cp = sanitize(wc);
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::wstring from_utf8(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
      out.push_back(wchar_t(replacement));
      ++i;
      continue;
    }
    // The sequence's last byte is at i + extra, so it must lie before n; a cut-short sequence
    // fails here.
    bool ok = i + extra < n;
    for (int k = 1; ok && k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms, values past 0x10FFFF and surrogates. Only the lead byte is consumed,
    // so the bytes after it are judged again. For C0 AF, the decoded 0x2F is below 0x80 and gives
    // U+FFFD; then AF is not a lead byte and gives a second U+FFFD.
    if (!ok || (extra && cp < min) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(wchar_t(replacement));
      ++i;
      continue;
    }
    out.push_back(wchar_t(cp));
    i += extra + 1;
  }
  return out;
}

}  // namespace s_core::s_platform
