// A language pack or a theme module of which only the title is ever read:
// the Basic page's tests build several, each with a title of its own
// (FAKE_TITLE), as a theme (FAKE_THEME) or a language pack, some without
// their factory (FAKE_NO_FACTORY).
#ifdef FAKE_THEME
#include "shared/theme_module.h"

KVR_THEME_EXPORT const wchar_t* get_theme_title() {
  return FAKE_TITLE;
}
#ifndef FAKE_NO_FACTORY
KVR_THEME_EXPORT s_core::s_resources::i_theme* create_theme_object() {
  return nullptr;
}
#endif

#else
#include "shared/language_module.h"

KVR_LANGUAGE_EXPORT const wchar_t* get_language_title() {
  return FAKE_TITLE;
}
#ifndef FAKE_NO_FACTORY
KVR_LANGUAGE_EXPORT s_core::s_resources::i_language* create_language_object() {
  return nullptr;
}
#endif
#endif
