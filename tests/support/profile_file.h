#pragma once
// What a profile file holds, as the application reads it at its next start,
// for tests of the real programs. Needs the profile store (`profile`) and
// the blob reader (`kvr_viewshell_core`).
#include <filesystem>
#include <optional>

#include "platform/utf16.h"
#include "shared/i_profile.h"
#include "viewshell/core/profile_blob.h"

namespace s_core::s_test {

// None when the store or the blob reader refuses the file.
inline std::optional<s_profile_settings> read_profile_file(const std::filesystem::path& file) {
  i_profile* store = create_profile_object();
  s_result result;
  void* data = nullptr;
  int size = 0;
  store->load(&result, s_platform::from_utf8(file.string()).c_str(), &data, &size);
  std::optional<s_profile_settings> settings;
  s_profile_settings read;
  if (result.ok() && read_profile_blob(static_cast<const uint8_t*>(data), size_t(size > 0 ? size : 0), read))
    settings = read;
  store->release();
  return settings;
}

} // namespace s_core::s_test
