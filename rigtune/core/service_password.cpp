#include "rigtune/core/service_password.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/utf16.h"
#include "shared/s_logger.h"

namespace s_core::s_rigtune {
using namespace s_logger;
namespace {

constexpr size_t password_at = 34;
constexpr size_t password_field = 2 * service_password_max_length; // followed by as many zero bytes

// The password as it fits the file: at most 12 UTF-16 units, never half a pair.
std::u16string stored_units(const std::wstring& password) {
  std::u16string units = s_platform::to_utf16(password);
  if (units.size() > service_password_max_length) {
    units.resize(service_password_max_length);
    if (units.back() >= 0xD800 && units.back() <= 0xDBFF)
      units.pop_back();
  }
  return units;
}

// Writes the file readable by the group of the folder that holds it (the
// program folder's: the installation's accounts), never over a file that
// could not be read.
bool save_file(s_password_store& store, const t_random_source& random, std::wstring& error) {
  if (!store.read_error.empty()) {
    error = L"the file there cannot be read (" + store.read_error + L")";
    return false;
  }
  std::wstring folder = store.file_path;
  folder.erase(std::min(folder.size(), folder.find_last_of(L"/\\") + 1));
  struct stat st {};
  if (::stat(s_platform::native_path(folder.empty() ? L"." : folder).c_str(), &st) != 0) {
    error = L"its folder cannot be read: " + s_platform::from_utf8(std::system_category().message(errno));
    return false;
  }
  auto payload = password_payload(store.password, random);
  xor_scramble(payload.data(), service_password_key, payload.size());
  if (write_md5_file(payload.data(), payload.size(), store.file_path.c_str(), store.magic,
                     {service_password_mode, st.st_gid}, error) != md5_valid)
    return false;
  store.in_step = 1;
  return true;
}

} // namespace

// Fixed for every installation: the files must stay readable by every
// utility and every display program.
const uint8_t service_password_key[12] = {0x5A, 0xC3, 0x17, 0x8E, 0x61, 0xF2,
                                          0x3B, 0xA4, 0x0D, 0x96, 0x7C, 0xE5};

uint32_t system_random() {
  uint32_t value = 0;
  // Only filler depends on it: a short read leaves a weaker filler, no fault.
  if (::getrandom(&value, sizeof value, 0) != ssize_t(sizeof value))
    value ^= 0x9E3779B9u;
  return value;
}

void xor_scramble(uint8_t* buffer, const uint8_t* key, size_t length) {
  for (size_t i = 0; i < length; ++i)
    buffer[i] ^= key[i % 12];
}

std::array<uint8_t, service_password_payload_size> password_payload(const std::wstring& password,
                                                                    const t_random_source& random) {
  std::array<uint8_t, service_password_payload_size> payload;
  for (uint8_t& b : payload)
    b = uint8_t(random() % 245 + 10);
  const std::u16string units = stored_units(password);
  uint8_t* at = payload.data() + password_at;
  for (char16_t unit : units) {
    *at++ = uint8_t(unit);
    *at++ = uint8_t(unit >> 8);
  }
  std::fill_n(at, password_field, 0);
  return payload;
}

std::wstring password_from_payload(const std::array<uint8_t, service_password_payload_size>& payload) {
  std::u16string units;
  for (size_t i = 0; i < service_password_max_length; ++i) {
    const char16_t unit = char16_t(payload[password_at + 2 * i] | payload[password_at + 2 * i + 1] << 8);
    if (unit == 0)
      break;
    units += unit;
  }
  return s_platform::from_utf16(units);
}

void password_store_load(const std::wstring& file_path, const std::wstring& factory_password,
                         s_password_store& store) {
  store = s_password_store{};
  store.password = factory_password;
  store.file_path = file_path;
  std::vector<uint8_t> file;
  std::wstring error;
  struct stat st {};
  // Only a file that is not there leaves the factory default in force. One
  // that is there yet cannot be read (another account's file, a folder that
  // may not be searched) holds a password nobody here knows: it refuses all.
  if (::stat(s_platform::native_path(file_path).c_str(), &st) != 0 && errno == ENOENT)
    return;
  const s_platform::e_read_file read = s_platform::read_file(file_path, max_md5_file_size, file, error);
  if (read == s_platform::e_read_file::cannot_open || read == s_platform::e_read_file::read_error) {
    store.read_error = error;
    log_f(L"Cannot read the service password file '%s': %s; no service password is accepted", L"", 0, ERROR,
          file_path.c_str(), error.c_str());
    return;
  }
  std::vector<uint8_t> payload;
  if (check_md5_container(file, store.magic, payload) != md5_valid ||
      payload.size() != service_password_payload_size)
    return;
  std::array<uint8_t, service_password_payload_size> plain;
  std::copy(payload.begin(), payload.end(), plain.begin());
  xor_scramble(plain.data(), service_password_key, plain.size());
  store.password = password_from_payload(plain);
  store.in_step = 1;
}

bool password_store_save(s_password_store& store, const t_random_source& random, std::wstring* error) {
  std::wstring reason;
  const bool saved = save_file(store, random, reason);
  if (!saved)
    log_f(L"Cannot write the service password file '%s': %s", L"", 0, ERROR, store.file_path.c_str(),
          reason.c_str());
  if (error)
    *error = reason;
  return saved;
}

bool password_store_change(s_password_store& store, const std::wstring& password,
                           const t_random_source& random, std::wstring* error) {
  const s_password_store before = store;
  store.password = s_platform::from_utf16(stored_units(password));
  store.in_step = 0;
  if (password_store_save(store, random, error))
    return true;
  store = before;
  return false;
}

} // namespace s_core::s_rigtune
