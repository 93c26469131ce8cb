#pragma once
#include <clocale>
#include <cstdlib>
#include <string>

namespace s_core::s_test {

// Switches the C library's number formatting to a locale whose decimal
// separator is a comma (German, generated into the build tree's tests/locale/
// by tests/support/CMakeLists.txt), and back to "C" when it goes. Only for
// tests that run no other thread formatting numbers meanwhile.
class s_comma_locale {
public:
  s_comma_locale() {
#ifdef KVR_BIN_DIR
    ::setenv("LOCPATH", KVR_BIN_DIR "/../tests/locale", 1);
    m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
#endif
  }
  ~s_comma_locale() {
    if (m_active)
      std::setlocale(LC_NUMERIC, "C");
  }
  s_comma_locale(const s_comma_locale&) = delete;
  s_comma_locale& operator=(const s_comma_locale&) = delete;

  // False when the locale could not be made on this machine.
  bool active() const {
    return m_active;
  }

private:
  bool m_active = false;
};

} // namespace s_core::s_test
