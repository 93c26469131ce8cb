#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace s_core {

// Kind numbers are fixed: every module compares them. 3, 4, 7, 8 and 10 are reserved.
enum e_variant_type : uint32_t {
  var_bool = 0,
  var_empty = 1,
  var_uchar = 2,
  var_int = 5,
  var_uint = 6,
  var_double = 9,
  var_wstring = 11,
  var_blob = 12,
};

// The tagged value that travels with a named parameter, query or request. The
// caller owns the variant; an owned block was taken with malloc and is freed
// here with free, whichever module allocated it.
//
// A var_wstring points to wchar_t text in memory, 32 bits a character here:
// its size is (characters + 1) * sizeof(wchar_t), 4 bytes a character, not
// the 2 of the UTF-16 the Windows build kept. A receiver takes the character
// count as size / sizeof(wchar_t) - 1 and never halves the size. Only files
// and wires carry UTF-16, converted where they are written and read.
class s_variant {
public:
  s_variant() = default;
  s_variant(const s_variant&) = delete;
  s_variant& operator=(const s_variant&) = delete;

  virtual ~s_variant() { reset(); }

  uint32_t kind = var_empty;
  union {
    bool b;
    unsigned char uc;
    int32_t i;
    uint32_t u;
    double d;
    const wchar_t* ws;
    void* ptr;
  } value{};
  uint32_t size = 0;
  bool owns = false;

  // Owned copy of a text; size counts the terminator, in bytes of wchar_t
  // (4 a character). A null text gives an empty wide-string variant without
  // a block.
  void set_wstring(const wchar_t* text) {
    reset();
    kind = var_wstring;
    size = 0;
    if (!text)
      return;
    const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    void* block = std::malloc(bytes);
    if (!block)
      return;
    std::memcpy(block, text, bytes);
    value.ptr = block;
    size = static_cast<uint32_t>(bytes);
    owns = true;
  }

  // Owned copy of a byte block.
  bool set_blob_copy(const void* data, uint32_t bytes) {
    reset();
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block)
      return false;
    if (bytes)
      std::memcpy(block, data, bytes);
    kind = var_blob;
    value.ptr = block;
    size = bytes;
    owns = true;
    return true;
  }

  // A borrowed block: the caller keeps it alive for the call.
  void set_blob_ref(void* data, uint32_t bytes) {
    reset();
    kind = var_blob;
    value.ptr = data;
    size = bytes;
  }

  void set_bool(bool v) { set_plain(var_bool, 1).b = v; }
  void set_uchar(unsigned char v) { set_plain(var_uchar, 1).uc = v; }
  void set_int(int32_t v) { set_plain(var_int, 4).i = v; }
  void set_uint(uint32_t v) { set_plain(var_uint, 4).u = v; }
  void set_double(double v) { set_plain(var_double, 8).d = v; }

  // The block of a var_blob of exactly `bytes` bytes, else null.
  const void* blob(uint32_t bytes) const {
    return (kind == var_blob && size == bytes) ? value.ptr : nullptr;
  }

  // Frees an owned block and leaves the variant empty.
  void reset() {
    if (owns && value.ptr)
      std::free(value.ptr);
    kind = var_empty;
    size = 0;
    owns = false;
    value.ptr = nullptr;
  }

private:
  decltype(value)& set_plain(uint32_t k, uint32_t bytes) {
    reset();
    kind = k;
    size = bytes;
    return value;
  }
};

}  // namespace s_core
