#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text is std::wstring (32-bit wchar_t) in memory; files and wire forms keep
// UTF-16LE. Unpaired surrogates and code points past U+10FFFF become U+FFFD.
namespace s_core::s_platform {

std::u16string to_utf16(const std::wstring& text);
std::wstring from_utf16(const char16_t* units, size_t count);
inline std::wstring from_utf16(const std::u16string& s) { return from_utf16(s.data(), s.size()); }

// Little-endian byte forms, no terminator added or expected.
void append_utf16le(std::vector<uint8_t>& out, const std::wstring& text);
std::wstring decode_utf16le(const uint8_t* bytes, size_t byte_count);

// The same without allocating, for serialisers that run per echo line:
// the UTF-16 units a text takes, its units written at `out` (2 bytes each;
// returns the end), and a decode into `out` that keeps its block when large
// enough.
size_t utf16_length(std::wstring_view text);
uint8_t* write_utf16le(uint8_t* out, std::wstring_view text);
void assign_utf16le(std::wstring& out, const uint8_t* bytes, size_t byte_count);

// UTF-8, for file system paths and narrow system calls.
std::string to_utf8(const std::wstring& text);
std::wstring from_utf8(const std::string& text);

}  // namespace s_core::s_platform
