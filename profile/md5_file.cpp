/*
 * Writes and checks the digest container: magic, MD5 digest and payload in one buffer. Writing
 * builds the whole file in memory, hashes it while the digest field is still zero, then stores the
 * digest at offset 4. Checking zeroes that field in the caller's buffer and hashes again, so both
 * sides hash the same bytes. read_md5_file only adds file reading in front of check_md5_container.
 */
#include "profile/md5_file.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "platform/file_io.h"

namespace s_core {
namespace {

// Four bytes of magic plus sixteen of digest; the payload starts here.
constexpr size_t header_size = 20;
constexpr size_t digest_offset = 4;

} // namespace

std::optional<t_md5_digest> md5_of_buffer(const void* bytes, size_t size) {
  t_md5_digest digest{};
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned int length = 0;
  // Any failing step, or a digest of another length, gives no digest at all.
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), bytes, size) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 || length != digest.size())
    return std::nullopt;
  return digest;
}

int write_md5_file(const void* payload, size_t size, const wchar_t* path, const t_md5_magic& magic) {
  std::wstring error;
  return write_md5_file(payload, size, path, magic, s_platform::s_file_access{}, error);
}

int write_md5_file(const void* payload, size_t size, const wchar_t* path, const t_md5_magic& magic,
                   const s_platform::s_file_access& access, std::wstring& error) {
  // Keeps header plus payload within max_md5_file_size, the limit read_md5_file applies.
  if (size > max_md5_payload_size) {
    error = L"payload too large";
    return md5_cannot_open;
  }
  // The vector starts zeroed, so the digest field is zero when hashed below; a 10-byte payload
  // makes a 30-byte file.
  std::vector<uint8_t> file(header_size + size);
  std::copy(magic.begin(), magic.end(), file.begin());
  if (size)
    std::copy_n(static_cast<const uint8_t*>(payload), size, file.begin() + header_size);
  const std::optional<t_md5_digest> digest = md5_of_buffer(file.data(), file.size());
  if (!digest) {
    error = L"no MD5 digest available";
    return md5_cannot_open;
  }
  std::copy(digest->begin(), digest->end(), file.begin() + digest_offset);
  return s_platform::replace_file(path, file.data(), file.size(), access, error) ? md5_valid
                                                                                 : md5_cannot_open;
}

int read_md5_file(const wchar_t* path, const t_md5_magic& magic, std::vector<uint8_t>& payload) {
  std::vector<uint8_t> file;
  std::wstring error;
  // A file over the limit counts as bad form, not as one that cannot be opened.
  switch (s_platform::read_file(path, max_md5_file_size, file, error)) {
  case s_platform::e_read_file::cannot_open: return md5_cannot_open;
  case s_platform::e_read_file::too_large:
  case s_platform::e_read_file::read_error: return md5_bad_form;
  case s_platform::e_read_file::ok: break;
  }
  return check_md5_container(file, magic, payload);
}

int check_md5_container(std::vector<uint8_t>& file, const t_md5_magic& magic, std::vector<uint8_t>& payload) {
  if (file.size() < header_size)
    return md5_too_short;
  if (!std::equal(magic.begin(), magic.end(), file.begin()))
    return md5_bad_form;
  t_md5_digest stored;
  std::copy_n(file.begin() + digest_offset, stored.size(), stored.begin());
  // This must come before hashing, since the stored digest was taken over a zeroed field; the
  // caller's buffer keeps the zeros.
  std::fill_n(file.begin() + digest_offset, stored.size(), 0);
  const std::optional<t_md5_digest> actual = md5_of_buffer(file.data(), file.size());
  if (!actual)
    return md5_cannot_open;
  // CRYPTO_memcmp takes the same time wherever the bytes differ.
  if (CRYPTO_memcmp(stored.data(), actual->data(), stored.size()) != 0)
    return md5_bad_digest;
  payload.assign(file.begin() + header_size, file.end());
  return md5_valid;
}

} // namespace s_core
