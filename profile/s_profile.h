#pragma once
#include <vector>

#include "profile/password_verifier.h"
#include "shared/export.h"
#include "shared/i_profile.h"

namespace s_core {

// The profile store. Used from one thread at a time.
class KVR_EXPORT s_profile : public i_profile {
public:
  // `password_rounds`: the work factor of the verifiers it writes and the
  // base of what it accepts; tests pass a small one.
  explicit s_profile(uint32_t password_rounds = default_password_rounds) : m_rounds(password_rounds) {}

  void reserved(uint32_t, uint32_t) override {}
  void load(s_result* result, const wchar_t* path, void** data, int* size) override;
  void save(s_result* result, const wchar_t* path, const wchar_t* password, const void* data,
            int size) override;
  void check_password(s_result* result, const wchar_t* path, const wchar_t* password) override;
  void check_password2(s_result* result, const wchar_t* path, const wchar_t* password) override {
    check_password(result, path, password);
  }
  void check_password_ex(s_result* result, const wchar_t* path, const wchar_t*,
                         const wchar_t* password) override {
    check_password(result, path, password);
  }

private:
  uint32_t m_rounds;
  // The blob of the last successful load; an empty blob is handed out as null.
  std::vector<uint8_t> m_blob;
};

} // namespace s_core
