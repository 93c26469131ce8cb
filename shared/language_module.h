#pragma once
#include "shared/i_lang_controller.h"

// The plain C entry points of a language pack (*.lng), looked up by name by
// the language controller and the configuration utility. A module is a
// language pack when it exports both.
#define KVR_LANGUAGE_EXPORT extern "C" __attribute__((visibility("default")))

// A new language object with reference count 1 and its table filled; null
// when memory runs out.
KVR_LANGUAGE_EXPORT s_core::s_resources::i_language* create_language_object();
// The pack's title for language lists ("English"): a constant text valid
// while the module is loaded.
KVR_LANGUAGE_EXPORT const wchar_t* get_language_title();

namespace s_core::s_resources {

using create_language_object_fn = i_language* (*)();
using get_language_title_fn = const wchar_t* (*)();

} // namespace s_core::s_resources
