#include "viewshell/core/current_profile.h"

#include <filesystem>

#include "platform/paths.h"
#include "shared/fourcc.h"
#include "shared/s_logger.h"
#include "shared/s_result.h"
#include "viewshell/core/profile_blob.h"

namespace s_core {

std::wstring format_result_code(uint32_t code) {
  const std::wstring letters = fourcc_wtext(code);
  std::wstring text;
  for (size_t i = 0; i < letters.size(); ++i) {
    if (i)
      text += L',';
    text += L'\'';
    text += letters[i];
    text += L'\'';
  }
  return text;
}

void save_current_profile(i_profile* store, const wchar_t* path, const wchar_t* password,
                          const s_profile_settings& record) {
  if (!store)
    return;
  const std::vector<uint8_t> blob = write_profile_blob(record);
  s_result result;
  store->save(&result, path, password ? password : L"", blob.data(), int(blob.size()));
  if (!result.ok())
    s_logger::log_f(L"Cannot save current profile: error %s", L"", 0, s_logger::ERROR,
                    format_result_code(result.code).c_str());
}

bool load_current_profile(i_profile* store, const wchar_t* path, const s_profile_settings& current,
                          const s_profile_targets& to) {
  if (!store)
    return false;
  s_result result;
  void* data = nullptr;
  int size = 0;
  store->load(&result, path, &data, &size);
  if (!result.ok()) {
    s_logger::log_f(L"Cannot load current profile: error '%d'", L"", 0, s_logger::ERROR, int(result.code));
    apply_profile_settings(current, true, to);
    std::error_code ignored;
    return !std::filesystem::exists(s_platform::native_path(path ? path : L""), ignored);
  }
  s_profile_settings loaded;
  if (!read_profile_blob(static_cast<const uint8_t*>(data), size > 0 ? size_t(size) : 0, loaded)) {
    s_logger::log_s(L"Cannot load current profile: error serialization", L"", 0, s_logger::ERROR);
    return false;
  }
  apply_profile_settings(loaded, true, to);
  return true;
}

} // namespace s_core
