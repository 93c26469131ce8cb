#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/export.h"

// The payload of a profile file, in archive form: the format tag, the
// password field as text, the blob size (u32) and the blob.
namespace s_core {

constexpr std::array<uint8_t, 16> profile_tag = {0xCD, 0xBF, 0x3D, 0x9E, 0xAE, 0xA4, 0xDD, 0x4E,
                                                 0xAD, 0xD1, 0x6A, 0xBB, 0x32, 0x7B, 0xD0, 0x0A};

// The bytes the payload of a field and a blob of `size` bytes takes.
uint64_t profile_payload_size(const std::wstring& password_field, uint32_t size);

KVR_EXPORT std::vector<uint8_t> write_profile_payload(const std::wstring& password_field, const uint8_t* blob,
                                                      uint32_t size);

// Reads the tag and the password field, and the blob when `blob` is given.
// False when the tag is missing or differs, or a text or the blob runs past
// the end; nothing is allocated for a size that does not fit.
bool read_profile_payload(std::vector<uint8_t>& payload, std::wstring& password_field,
                          std::vector<uint8_t>* blob);

} // namespace s_core
