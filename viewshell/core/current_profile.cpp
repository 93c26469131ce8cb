/*
 * Saves and reads the current profile file through an i_profile store. write_profile_blob and
 * read_profile_blob turn the settings record into bytes and back. read_current_profile sorts each
 * failure into an e_profile_read value, and load_current_profile uses that value to choose which
 * settings to apply. keep_profile_aside renames a file that the caller stops reading. Each failure
 * is logged, with the store's codes shown through format_result_code.
 */
#include "viewshell/core/current_profile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/paths.h"
#include "shared/fourcc.h"
#include "shared/s_logger.h"
#include "shared/s_result.h"
#include "viewshell/core/profile_blob.h"

namespace s_core {

namespace {

// The store's code for a file it could not open.
constexpr uint32_t cannot_open = fourcc("PFCO");

} // namespace

// Each character from fourcc_wtext goes in single quotes, with commas between them. An empty text
// gives an empty string.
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

bool save_current_profile(i_profile* store, const wchar_t* path, const wchar_t* password,
                          const s_profile_settings& record) {
  return save_current_profile(store, path, password, write_profile_blob(record));
}

bool save_current_profile(i_profile* store, const wchar_t* path, const wchar_t* password,
                          const std::vector<uint8_t>& blob) {
  if (!store)
    return false;
  s_result result;
  // A null password is sent as an empty one, and the blob's size is narrowed to int for the store.
  store->save(&result, path, password ? password : L"", blob.data(), int(blob.size()));
  if (!result.ok())
    s_logger::log_f(L"Cannot save current profile: error %s", L"", 0, s_logger::ERROR,
                    format_result_code(result.code).c_str());
  return result.ok();
}

e_profile_read read_current_profile(i_profile* store, const wchar_t* path, s_profile_settings& out) {
  if (!store)
    return e_profile_read::no_store;
  const wchar_t* file = path ? path : L"";
  s_result result;
  void* data = nullptr;
  int size = 0;
  store->load(&result, file, &data, &size);
  if (!result.ok()) {
    std::error_code ignored;
    // A cannot-open code counts as a missing file only when the path does not exist. An error
    // while checking also reads as not existing.
    if (result.code == cannot_open && !std::filesystem::exists(s_platform::native_path(file), ignored)) {
      s_logger::log_f(L"No current profile yet: '%s' (the settings held apply)", L"", 0, s_logger::INFO,
                      file);
      return e_profile_read::missing;
    }
    s_logger::log_f(L"Cannot load current profile: error %s", L"", 0, s_logger::ERROR,
                    format_result_code(result.code).c_str());
    // A cannot-open code with the file present means unreadable; any other store code means
    // damaged.
    return result.code == cannot_open ? e_profile_read::unreadable : e_profile_read::damaged;
  }
  // A negative size from the store is read as zero bytes.
  if (!read_profile_blob(static_cast<const uint8_t*>(data), size > 0 ? size_t(size) : 0, out)) {
    s_logger::log_s(L"Cannot load current profile: error serialization", L"", 0, s_logger::ERROR);
    return e_profile_read::other_format;
  }
  return e_profile_read::loaded;
}

e_profile_read load_current_profile(i_profile* store, const wchar_t* path, const s_profile_settings& current,
                                    const s_profile_targets& to) {
  s_profile_settings loaded;
  const e_profile_read read = read_current_profile(store, path, loaded);
  // missing, unreadable and damaged apply the settings held, so the targets still get a whole set;
  // no_store and other_format apply nothing.
  switch (read) {
  case e_profile_read::loaded: apply_profile_settings(loaded, true, to); break;
  case e_profile_read::missing:
  case e_profile_read::unreadable:
  case e_profile_read::damaged: apply_profile_settings(current, true, to); break;
  case e_profile_read::no_store:
  case e_profile_read::other_format: break;
  }
  return read;
}

std::wstring keep_profile_aside(const std::wstring& path) {
  const std::wstring aside = path + L".bad";
  // std::rename moves the file; on failure the reason comes from errno, and an empty name tells
  // the caller that the file stayed.
  if (std::rename(s_platform::native_path(path).c_str(), s_platform::native_path(aside).c_str()) != 0) {
    s_logger::log_f(L"Damaged profile '%s' cannot be kept aside as '%s' (%S): it stays as it is", L"", 0,
                    s_logger::ERROR, path.c_str(), aside.c_str(), std::strerror(errno));
    return std::wstring();
  }
  s_logger::log_f(
      L"Damaged profile '%s' kept aside as '%s': the default settings apply and are saved at exit", L"", 0,
      s_logger::WARNING, path.c_str(), aside.c_str());
  return aside;
}

} // namespace s_core
