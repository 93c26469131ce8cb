// Arbitrary bytes as a digest container and as a profile payload.
#include <cstdint>
#include <string>
#include <vector>

#include "profile/md5_file.h"
#include "profile/password_verifier.h"
#include "profile/profile_payload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  std::vector<uint8_t> payload;
  s_core::check_md5_container(file, s_core::profile_magic, payload);

  std::vector<uint8_t> bytes(data, data + size);
  std::wstring field;
  std::vector<uint8_t> blob;
  if (s_core::read_profile_payload(bytes, field, &blob) && field.size() < 64)
    s_core::password_matches(L"password", field, 1000); // a forged verifier must not hang or crash
  return 0;
}
