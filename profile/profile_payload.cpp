/*
 * Builds and parses a profile payload by running one sequence of fields (tag, password text, size,
 * blob) through an archive in measure, write or read mode. Writing measures first, so the output
 * buffer is exactly the right size. Reading checks the tag, then the text, then the bounds of the
 * size and blob, and only then copies.
 */
#include "profile/profile_payload.h"

#include "shared/s_archive.h"

namespace s_core {
namespace {

using namespace s_proto;

// One measure or write pass over the payload's fields; `blob` is only read.
void write_fields(s_archive& ar, std::array<uint8_t, 16>& tag, const std::wstring& field, uint32_t& size,
                  uint8_t* blob) {
  archive_block(ar, tag.data(), uint32_t(tag.size()));
  archive_write_string(field, ar);
  archive_value(ar, size);
  archive_block(ar, blob, size);
}

} // namespace

// The measuring archive has no buffer and only totals the bytes into its limit. For example, an
// empty field with a 20-byte blob gives 16 + 6 + 4 + 20 = 46.
uint64_t profile_payload_size(const std::wstring& password_field, uint32_t size) {
  std::array<uint8_t, 16> tag = profile_tag;
  s_archive measure{nullptr, 0, 0, archive_measure};
  write_fields(measure, tag, password_field, size, nullptr); // measuring reads no field
  return measure.limit;
}

std::vector<uint8_t> write_profile_payload(const std::wstring& password_field, const uint8_t* blob,
                                           uint32_t size) {
  std::array<uint8_t, 16> tag = profile_tag;
  uint8_t* bytes = const_cast<uint8_t*>(blob); // the archive only reads fields when writing
  const uint64_t total = profile_payload_size(password_field, size);
  std::vector<uint8_t> out(total);
  // The limit equals the measured total, so the same field sequence fills the buffer exactly.
  s_archive write{out.data(), 0, uint32_t(total), archive_write};
  write_fields(write, tag, password_field, size, bytes);
  return out;
}

bool read_profile_payload(std::vector<uint8_t>& payload, std::wstring& password_field,
                          std::vector<uint8_t>* blob) {
  s_archive ar{payload.data(), 0, uint32_t(payload.size()), archive_read};
  std::array<uint8_t, 16> tag{};
  archive_block(ar, tag.data(), uint32_t(tag.size()));
  // A payload shorter than the tag leaves the position short of 16 and is refused, the same as a
  // differing tag.
  if (ar.pos != tag.size() || tag != profile_tag)
    return false;
  if (!archive_read_string(password_field, ar))
    return false;
  // A password check passes no blob, so a damaged size or blob after the text does not fail it.
  if (!blob)
    return true;
  uint32_t size = 0;
  if (!archive_fits(ar, sizeof size))
    return false;
  archive_value(ar, size);
  // Both the size and the blob are checked against the remaining bytes, so nothing is allocated
  // for an announced size that is not there.
  if (!archive_fits(ar, size))
    return false;
  blob->assign(payload.begin() + ar.pos, payload.begin() + ar.pos + size);
  return true;
}

} // namespace s_core
