// A theme module for the theme manager's tests. One source, several modules:
// the FAKE_* definitions choose how this one misbehaves. Its theme tells the
// process log when it goes, which the tests read.
#include "shared/s_logger.h"
#include "shared/theme_module.h"
#include "themes/tests/fake_theme.h"

using namespace s_core;

KVR_THEME_EXPORT const wchar_t* get_theme_title() {
  return L"Fake";
}

#ifndef FAKE_NO_FACTORY
KVR_THEME_EXPORT s_resources::i_theme* create_theme_object() {
#ifdef FAKE_NULL_OBJECT
  return nullptr;
#else
  auto* theme = new s_test::s_fake_theme(2);
  theme->on_destroyed = [] { s_logger::log_s(L"fake theme destroyed", L"", 0, s_logger::INFO); };
#ifdef FAKE_INIT_FAILS
  theme->init_result = false;
#endif
  return theme;
#endif
}
#endif
