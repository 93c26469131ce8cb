// Arbitrary bytes as a record file: the reader checks the header, loads or
// rebuilds the index, loads marks and initial packets, plays every entry,
// moves about and writes marks back, all within the file's bounds whatever
// it holds. The first byte chooses the sample to play; the rest is the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "devices/echodeck/reader/s_kvr700_file.h"
#include "devices/recorder/format/s_io_file.h"
#include "tests/support/null_store.h"

using namespace s_core;

namespace {

// Entries a file of this size can hold are far fewer; a bound keeps a run short.
constexpr int max_steps = 20000;

void play(s_kvr700_file& reader, s_test::s_null_store& store) {
  s_result r;
  for (int i = 0; i < max_steps && reader.step(r, &store) == s_kvr700_file::step_played; ++i) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  static const int fd = ::memfd_create("record", 0);
  if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data + 1, size - 1, 0) != ssize_t(size - 1))
    return 0;
  const std::wstring path = L"/proc/self/fd/" + std::to_wstring(fd);
  s_test::s_null_store store;
  s_recorder::s_io_file file;
  s_kvr700_file reader;
  s_result r;
  if (!file.open_read_write(path) || !reader.open_header(r, file))
    return 0;
  reader.select(data[0] & 0x7F);
  reader.load(r, &store);
  play(reader, store);
  reader.to_end();
  reader.back(3);
  reader.forward(2);
  play(reader, store);

  s_recorder::t_mark mark;
  mark.point.ping_number = data[0];
  mark.store = 1;
  reader.insert_mark(mark);
  if (reader.open_header(r, file) && reader.write_back(r)) {
    s_kvr700_file again;
    if (again.open_header(r, file)) {
      again.select(data[0] & 0x7F);
      again.load(r, &store);
    }
  }
  return 0;
}
