#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "shared/s_archive.h"
#include "shared/s_table_restore_echodata.h"
#include "shared/tpl_buff_dynamic_resize.h"

// Archive forms of the field kinds that payloads share beyond plain numbers.
namespace s_core::s_proto {

// A text, in whichever direction the archive runs.
inline void archive_text(s_archive& ar, std::wstring& text) {
  archive_write_string(text, ar);
  archive_read_string(text, ar);
}

template <size_t N> void archive_bytes(s_archive& ar, uint8_t (&bytes)[N]) {
  archive_block(ar, bytes, N);
}

// Counted array: u32 byte count, then the elements. Reading sets the count
// from the stream (0 when the bytes are not all there, and then nothing is
// allocated); a trailing part-element byte is skipped, never copied.
template <class E> void archive_buffer(s_archive& ar, tpl_buff_dynamic_resize<E>& buf) {
  if (ar.mode == archive_read) {
    const uint32_t bytes = archive_read_count(ar);
    const uint32_t n = bytes / sizeof(E);
    if (buf.resize(n, n)) {
      buf.count = n;
      if (n)
        std::memcpy(buf.data, ar.buf + ar.pos, size_t(n) * sizeof(E));
    }
    ar.pos += bytes;
    return;
  }
  // A buffer without a block holds no samples, whatever its count says.
  uint32_t bytes = buf.data ? static_cast<uint32_t>(buf.count * sizeof(E)) : 0;
  archive_value(ar, bytes);
  archive_block(ar, buf.data, bytes);
}

// Row count (one byte), then the rows of 12 bytes each. Reading keeps only
// the rows that are there.
void archive_restore_table(s_archive& ar, s_sounder::s_table_restore_echodata& table);

} // namespace s_core::s_proto
