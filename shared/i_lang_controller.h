#pragma once
#include "shared/i_ref.h"

namespace s_core::s_resources {

// The texts of one language pack, looked up by 8-bit key. The table is
// complete when the pack hands the object out and never changes afterwards,
// so lookups may come from any thread.
class i_language : public i_ref {
public:
  // The text of `key` (keys compare byte for byte), or "Not finded" for a key
  // the pack lacks. The text belongs to the language object and stays valid
  // while it lives; callers copy it or use it at once. Texts may hold line
  // feeds and printf placeholders: check the placeholders before using one as
  // a format.
  virtual const wchar_t* get_text(const char* key) = 0;
};

// Loads the configured language pack and hands out its language object. No
// lock: load and the destructor run on the thread that starts and stops the
// main controller.
class i_lang_controller : public i_ref {
public:
  // Loads the pack at `module_path` (in the program folder's language/) and
  // creates its language object, after dropping any pack loaded before.
  // false with an ERROR log line when the module cannot be loaded, lacks one
  // of the two pack exports or makes no object.
  virtual bool load(const wchar_t* module_path) = 0;
  // The language object with one reference added, which the caller releases
  // before the controller goes; null while none exists.
  virtual i_language* get_language() = 0;
};

} // namespace s_core::s_resources
