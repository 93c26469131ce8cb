// Arbitrary bytes as a tape file: the reader checks the header, scans the
// frame starts, builds the configuration and reads and decodes every frame,
// all within the file's bounds whatever it holds. The first two bytes choose
// the forced transceiver type and trawl setting; the rest is the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "devices/archdeck/reader/s_ktrb_file.h"
#include "devices/recorder/format/s_io_file.h"

using namespace s_core;

namespace {

// A file of this size holds far fewer frames; a bound keeps a run short.
constexpr int max_frames = 20000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  static const int fd = ::memfd_create("tape", 0);
  if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data + 2, size - 2, 0) != ssize_t(size - 2))
    return 0;
  const std::wstring path = L"/proc/self/fd/" + std::to_wstring(fd);
  s_recorder::s_io_file file;
  s_ktrb_file reader;
  s_result result;
  if (!file.open_read(path) || !reader.open(file, result))
    return 0;
  reader.set_forcing(data[0], data[1]);
  reader.scan(result);
  s_data::s_cfg_sounder_struct configs[4];
  reader.build_configuration(configs, 4);
  s_frame_payloads payloads;
  for (int i = 0; i < max_frames; ++i) {
    if (reader.read_frame())
      reader.decode(payloads);
    // Whatever was read, decoding stays within the frame.
    reader.decode(payloads);
    payloads.clear();
    if (!reader.next_frame())
      break;
  }
  reader.date_text();
  reader.start_text();
  reader.stop_text();
  reader.duration_text();
  return 0;
}
