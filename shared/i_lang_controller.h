#pragma once
#include "shared/i_ref.h"

namespace s_core::s_resources {

// The texts of one language pack, looked up by 8-bit key.
class i_language : public i_ref {
public:
  virtual const wchar_t* get_text(const char* key) = 0;
};

// Loads the configured language pack and hands out its language object.
class i_lang_controller : public i_ref {
public:
  virtual bool load(const wchar_t* module_path) = 0;
  virtual i_language* get_language() = 0;
};

} // namespace s_core::s_resources
