// The entry points of the English language pack.
#include <new>

#include "language/english/s_english_lang.h"
#include "shared/language_module.h"

using namespace s_core::s_resources;

KVR_LANGUAGE_EXPORT i_language* create_language_object() {
  try {
    return new s_english_lang();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

KVR_LANGUAGE_EXPORT const wchar_t* get_language_title() {
  return L"English";
}
