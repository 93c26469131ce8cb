// Arbitrary bytes as a profile blob. What a blob is read as must be written
// and read back to the very same record: a value the checks let through is
// one the writer keeps.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "viewshell/core/profile_blob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_core::s_profile_settings read;
  if (!s_core::read_profile_blob(data, size, read))
    return 0;
  const std::vector<uint8_t> blob = s_core::write_profile_blob(read);
  s_core::s_profile_settings again;
  if (!s_core::read_profile_blob(blob.data(), blob.size(), again))
    std::abort();
  if (s_core::write_profile_blob(again) != blob)
    std::abort();
  return 0;
}
