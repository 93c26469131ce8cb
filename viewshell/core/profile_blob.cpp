/*
 * Turns a settings record into the profile blob and back. Writing runs the record's serializer
 * twice: first it only measures, then it fills a buffer of the measured size behind the header.
 * Reading checks the header's letters and lets the serializer refuse any version but its own. It
 * then range-checks the result and only after that replaces the caller's record.
 */
#include "viewshell/core/profile_blob.h"

#include <algorithm>
#include <cstring>

#include "viewshell/core/profile_archive.h"
#include "viewshell/core/profile_check.h"

namespace s_core {

std::vector<uint8_t> write_profile_blob(const s_profile_settings& record) {
  s_profile_settings copy = record;
  // Starting the measure at 4 makes its final limit the blob's whole size, header included.
  s_proto::s_archive measure{nullptr, 0, 4, s_proto::archive_measure}; // the header comes first
  serialize_profile_settings(copy, measure, profile_version);

  std::vector<uint8_t> blob(measure.limit);
  const uint32_t header = profile_blob_header;
  std::memcpy(blob.data(), &header, 4);
  s_proto::s_archive write{blob.data(), 4, uint32_t(blob.size()), s_proto::archive_write};
  serialize_profile_settings(copy, write, profile_version);
  return blob;
}

bool read_profile_blob(const uint8_t* data, size_t size, s_profile_settings& record) {
  if (!data || size < 4 || data[1] != 'S' || data[2] != 'D' || data[3] != 'P')
    return false;
  s_profile_settings read = record;
  // Far beyond any real profile; keeps the archive's 32-bit limit honest.
  const auto limit = uint32_t(std::min<size_t>(size, UINT32_MAX));
  s_proto::s_archive ar{const_cast<uint8_t*>(data), 4, limit, s_proto::archive_read};
  if (!serialize_profile_settings(read, ar, data[0]))
    return false;
  check_profile_settings(read);
  record = std::move(read);
  return true;
}

} // namespace s_core
