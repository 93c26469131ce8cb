#pragma once
#include <cstdint>

#include "shared/export.h"
#include "shared/i_ref.h"
#include "shared/s_result.h"

namespace s_core {

// The profile store: an opaque settings blob kept in a digest container,
// optionally protected by a password. Every operation reports through the
// caller's s_result, which it writes only on failure (detail always 0):
// "PFCO" cannot open or create, "PFAF" file too short, "UVPF" not a profile,
// "HPFF" damaged, "PPNC" password does not match.
class i_profile : public i_ref {
public:
  virtual void reserved(uint32_t, uint32_t) = 0;

  // On success hands out the blob (null for size 0); it stays owned by the
  // store until the next load or the store's destruction.
  virtual void load(s_result* result, const wchar_t* path, void** data, int* size) = 0;

  // Writes the blob under the password unless the file is protected by another one.
  virtual void save(s_result* result, const wchar_t* path, const wchar_t* password, const void* data,
                    int size) = 0;

  virtual void check_password(s_result* result, const wchar_t* path, const wchar_t* password) = 0;
  virtual void check_password2(s_result* result, const wchar_t* path, const wchar_t* password) = 0;
  virtual void check_password_ex(s_result* result, const wchar_t* path, const wchar_t* unused,
                                 const wchar_t* password) = 0;
};

// A new store with reference count 1; null only when memory runs out.
KVR_EXPORT i_profile* create_profile_object();

} // namespace s_core
