#pragma once
#include <vector>

#include "shared/i_profile.h"

namespace s_core {

// The profile store. Used from one thread at a time.
class s_profile : public i_profile {
public:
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
  // The blob of the last successful load; an empty blob is handed out as null.
  std::vector<uint8_t> m_blob;
};

} // namespace s_core
