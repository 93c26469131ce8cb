#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/utf16.h"

// The one binary form of every payload, profile and blob: a cursor over the
// caller's bytes that reads, writes or measures, so that a single serialiser
// per structure lists its fields once for all three jobs. Fields are
// little-endian, unaligned and untagged. Reading stops at the first field that
// does not fit before the limit: it and every field after it keep the value
// they had (their defaults), for past that point the bytes no longer line up
// with the fields. Writing skips a field that does not fit and still tries
// the next. No error is raised.
//
// Users link kvr_platform (UTF-16 text).
namespace s_core::s_proto {

static_assert(std::endian::native == std::endian::little,
              "archive fields are copied as their little-endian bytes");

enum e_archive_mode : uint8_t {
  archive_read = 0,
  archive_write = 1,
  archive_measure = 2,
};

struct s_archive {
  uint8_t* buf = nullptr; // caller's bytes; untouched when measuring
  uint32_t pos = 0;       // offset of the next field
  uint32_t limit = 0;     // usable bytes; when measuring, the running total
  e_archive_mode mode = archive_measure;
};

// Whether `size` more bytes lie between pos and limit. 64-bit, so a count
// taken from outside cannot wrap the test.
inline bool archive_fits(const s_archive& ar, uint64_t size) {
  return uint64_t(ar.pos) + size <= ar.limit;
}

// Reading ends here: no later field fits.
inline void archive_read_stop(s_archive& ar) {
  ar.pos = ar.limit;
}

// One field of `size` raw bytes.
inline void archive_block(s_archive& ar, void* data, uint32_t size) {
  switch (ar.mode) {
  case archive_measure: ar.limit += size; return;
  case archive_write:
    if (!archive_fits(ar, size))
      return;
    if (size)
      std::memcpy(ar.buf + ar.pos, data, size);
    ar.pos += size;
    return;
  case archive_read:
    if (!archive_fits(ar, size))
      return archive_read_stop(ar);
    if (size)
      std::memcpy(data, ar.buf + ar.pos, size);
    ar.pos += size;
    return;
  default: return;
  }
}

// One integer, floating-point or enumeration field, as its own bytes.
template <class T> void archive_value(s_archive& ar, T& value) {
  static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "archive fields are plain numbers");
  archive_block(ar, &value, sizeof value);
}

// A boolean is one byte; any non-zero byte reads as true.
inline void archive_value(s_archive& ar, bool& value) {
  uint8_t byte = value ? 1 : 0;
  archive_block(ar, &byte, 1);
  if (ar.mode == archive_read)
    value = byte != 0;
}

// Text form: u32 byte count n, n bytes of UTF-16LE, two zero bytes. Only the
// text before the first NUL is written.
inline void archive_write_string(const std::wstring& text, s_archive& ar) {
  if (ar.mode != archive_write && ar.mode != archive_measure)
    return;
  const std::wstring_view shown = std::wstring_view(text).substr(0, text.find(L'\0'));
  const uint64_t n = 2 * uint64_t(s_platform::utf16_length(shown));
  if (ar.mode == archive_measure) {
    ar.limit += static_cast<uint32_t>(n + 6);
    return;
  }
  if (!archive_fits(ar, n + 6))
    return;
  const auto count = static_cast<uint32_t>(n);
  std::memcpy(ar.buf + ar.pos, &count, 4);
  uint8_t* end = s_platform::write_utf16le(ar.buf + ar.pos + 4, shown);
  end[0] = end[1] = 0;
  ar.pos += static_cast<uint32_t>(n + 6);
}

// Reads one text; whether it was there. A count or characters that run past
// the limit stop the reading and leave the text as it was. The terminator is
// skipped, not checked.
inline bool archive_read_string(std::wstring& text, s_archive& ar) {
  if (ar.mode != archive_read)
    return false;
  uint32_t n = 0;
  if (archive_fits(ar, 4))
    std::memcpy(&n, ar.buf + ar.pos, 4);
  if (!archive_fits(ar, 4 + uint64_t(n) + 2)) {
    archive_read_stop(ar);
    return false;
  }
  s_platform::assign_utf16le(text, ar.buf + ar.pos + 4, n);
  ar.pos += 4 + n + 2;
  return true;
}

// Reads the u32 byte count of a counted array (the bytes follow, no
// terminator). The count stands only when that many bytes follow before the
// limit; otherwise the array is empty (0 is returned) and the reading stops.
// The caller takes the bytes at buf + pos and advances pos by the count.
inline uint32_t archive_read_count(s_archive& ar) {
  if (ar.mode != archive_read)
    return 0;
  uint32_t n = 0;
  if (archive_fits(ar, 4))
    std::memcpy(&n, ar.buf + ar.pos, 4);
  if (!archive_fits(ar, 4 + uint64_t(n))) {
    archive_read_stop(ar);
    return 0;
  }
  ar.pos += 4;
  return n;
}

} // namespace s_core::s_proto
