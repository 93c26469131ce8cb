#pragma once
// A finished record file with its stored index replaced: the tables packed
// as a writer packs them (or claiming another raw size), its end block and
// marks moved behind, the header naming them. For tests of an index that
// unpacks but lies.
#include <cstdint>
#include <vector>

#include "devices/recorder/format/record_layout.h"
#include "devices/recorder/format/record_packing.h"
#include "devices/recorder/format/s_index_tables_sample.h"
#include "shared/s_archive.h"

namespace recorder_test {

inline std::vector<uint8_t> archived_index(s_core::s_recorder::s_index_tables_sample& tables) {
  s_core::s_proto::s_archive measure{nullptr, 0, 0, s_core::s_proto::archive_measure};
  tables.archive(measure);
  std::vector<uint8_t> bytes(measure.limit);
  s_core::s_proto::s_archive ar{bytes.data(), 0, measure.limit, s_core::s_proto::archive_write};
  tables.archive(ar);
  return bytes;
}

inline std::vector<uint8_t> with_stored_index(const std::vector<uint8_t>& good,
                                              const std::vector<uint8_t>& archived,
                                              uint32_t claimed_raw = 0) {
  using namespace s_core::s_recorder;
  const s_file_header h = decode_file_header(good.data());
  std::vector<uint8_t> packed(archived.size() + 64);
  const uint32_t n =
      pack_bytes(archived.data(), uint32_t(archived.size()), packed.data(), uint32_t(packed.size()));
  packed.resize(n);
  std::vector<uint8_t> out(good.begin(), good.begin() + h.index_offset);
  uint8_t head[index_block_head_size];
  put_u32(head, n);
  put_u32(head + 4, claimed_raw ? claimed_raw : uint32_t(archived.size()));
  out.insert(out.end(), head, head + sizeof head);
  out.insert(out.end(), packed.begin(), packed.end());
  s_end_block end = decode_end_block(good.data() + h.end_offset);
  const uint32_t end_at = uint32_t(out.size());
  const bool marks = end.mark_offset != 0;
  if (marks)
    end.mark_offset = end_at + end_block_size;
  const t_end_block_bytes end_bytes = encode_end_block(end);
  out.insert(out.end(), end_bytes.begin(), end_bytes.end());
  if (marks)
    out.insert(out.end(), good.begin() + h.end_offset + end_block_size, good.end());
  s_file_header moved = h;
  moved.end_offset = end_at;
  const t_file_header_bytes header = encode_file_header(moved);
  std::copy(header.begin(), header.end(), out.begin());
  return out;
}

} // namespace recorder_test
