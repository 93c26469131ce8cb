#pragma once
#include "shared/i_profile.h"

namespace s_core::s_test {

// A profile store that stores nothing and reports nothing: for counting the
// references its holders keep and for journals of who makes and ends it.
class s_null_profile : public i_profile {
public:
  void reserved(uint32_t, uint32_t) override {}
  void load(s_result*, const wchar_t*, void**, int*) override {}
  void save(s_result*, const wchar_t*, const wchar_t*, const void*, int) override {}
  void check_password(s_result*, const wchar_t*, const wchar_t*) override {}
  void check_password2(s_result*, const wchar_t*, const wchar_t*) override {}
  void check_password_ex(s_result*, const wchar_t*, const wchar_t*, const wchar_t*) override {}
};

} // namespace s_core::s_test
