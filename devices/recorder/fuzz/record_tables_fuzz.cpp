// Arbitrary bytes where a record file keeps its tables: the index tables'
// archive form (packed or not) and the mark table must be read within their
// bounds whatever they hold. The first byte chooses what the rest is.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/recorder/format/record_layout.h"
#include "devices/recorder/format/record_packing.h"
#include "devices/recorder/format/s_em_tables.h"
#include "devices/recorder/format/s_index_tables_sample.h"
#include "devices/recorder/format/s_io_file.h"

using namespace s_core;
using namespace s_core::s_recorder;

namespace {

void read_index(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  s_index_tables_sample tables;
  s_proto::s_archive ar{bytes.data(), 0, uint32_t(bytes.size()), s_proto::archive_read};
  tables.archive(ar);
}

// An index block: u32 packed length, u32 raw length, the packed tables.
void read_index_block(const uint8_t* data, size_t size) {
  if (size < index_block_head_size)
    return;
  const uint32_t packed = get_u32(data);
  const uint32_t raw = get_u32(data + 4);
  if (raw > 4 * max_record_payload || packed > size - index_block_head_size)
    return;
  std::vector<uint8_t> out(raw);
  if (unpack_bytes(data + index_block_head_size, packed, out.data(), raw))
    read_index(out.data(), out.size());
}

void read_marks(const uint8_t* data, size_t size) {
  static const int fd = ::memfd_create("marks", 0);
  if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size))
    return;
  s_io_file file;
  if (!file.open_read(L"/proc/self/fd/" + std::to_wstring(fd)))
    return;
  s_em_tables marks;
  s_result result;
  marks.load(result, file, 0);
  marks.marks();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  switch (data[0] % 3) {
  case 0: read_index(data + 1, size - 1); break;
  case 1: read_index_block(data + 1, size - 1); break;
  default: read_marks(data + 1, size - 1); break;
  }
  return 0;
}
