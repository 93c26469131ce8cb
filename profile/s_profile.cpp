#include "profile/s_profile.h"

#include <new>

#include "profile/md5_file.h"
#include "profile/password_verifier.h"
#include "profile/profile_payload.h"
#include "shared/fourcc.h"

namespace s_core {
namespace {

constexpr uint32_t cannot_open = fourcc("PFCO");
constexpr uint32_t too_short = fourcc("PFAF");
constexpr uint32_t not_a_profile = fourcc("UVPF");
constexpr uint32_t damaged = fourcc("HPFF");
constexpr uint32_t wrong_password = fourcc("PPNC");

void fail(s_result* result, uint32_t code) {
  result->code = code;
  result->detail = 0;
}

// Reads the container and the payload's password field, and the blob when
// `blob` is given. 0 on success, else the failure code.
uint32_t read_profile(const wchar_t* path, std::wstring& field, std::vector<uint8_t>* blob) {
  std::vector<uint8_t> payload;
  switch (read_md5_file(path, profile_magic, payload)) {
  case md5_cannot_open: return cannot_open;
  case md5_too_short: return too_short;
  case md5_bad_form: return not_a_profile;
  case md5_bad_digest: return damaged;
  default: break;
  }
  return read_profile_payload(payload, field, blob) ? 0 : not_a_profile;
}

} // namespace

void s_profile::load(s_result* result, const wchar_t* path, void** data, int* size) {
  m_blob.clear();
  m_blob.shrink_to_fit();
  std::wstring field;
  std::vector<uint8_t> blob;
  if (const uint32_t code = read_profile(path, field, &blob)) {
    fail(result, code);
    return;
  }
  m_blob = std::move(blob);
  *data = m_blob.empty() ? nullptr : m_blob.data();
  *size = int(m_blob.size()); // bounded by the largest file that is read
}

void s_profile::check_password(s_result* result, const wchar_t* path, const wchar_t* password) {
  std::wstring field;
  if (const uint32_t code = read_profile(path, field, nullptr)) {
    fail(result, code);
    return;
  }
  if (!password_matches(password ? password : L"", field, m_rounds))
    fail(result, wrong_password);
}

void s_profile::save(s_result* result, const wchar_t* path, const wchar_t* password, const void* data,
                     int size) {
  check_password(result, path, password);
  if (result->code == wrong_password)
    return;        // the file stays as it is
  result->clear(); // a missing or unreadable file is simply replaced
  std::wstring field;
  // Sizes are checked before anything is built.
  if (size < 0 || (size > 0 && !data) || uint64_t(size) > max_md5_payload_size ||
      !make_password_field(password ? password : L"", field, m_rounds) ||
      profile_payload_size(field, uint32_t(size)) > max_md5_payload_size) {
    fail(result, cannot_open);
    return;
  }
  const std::vector<uint8_t> payload =
      write_profile_payload(field, static_cast<const uint8_t*>(data), static_cast<uint32_t>(size));
  if (write_md5_file(payload.data(), payload.size(), path, profile_magic) != md5_valid)
    fail(result, cannot_open);
}

i_profile* create_profile_object() {
  return new (std::nothrow) s_profile();
}

} // namespace s_core
