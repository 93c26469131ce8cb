/*
 * Reads the factory service password from the utility's framework settings, falling back to the
 * built-in default when the key is absent.
 */
#include "rigtune/core/factory_password_setting.h"

#include <wx/config.h>

#include "rigtune/core/service_password.h"

namespace s_core::s_rigtune {

std::wstring factory_password_setting() {
  wxConfig settings(factory_password_application, factory_password_vendor);
  return settings.Read(factory_password_key, wxString(factory_service_password)).ToStdWstring();
}

} // namespace s_core::s_rigtune
