#pragma once
#include <string>

#include "platform/dynlib.h"
#include "shared/i_lang_controller.h"

namespace s_core::s_resources {

// The language controller: holds one language pack and the language object it
// made. The object goes before the module, since its code lives there. No
// lock: it is loaded and destroyed on the start-up and shutdown thread.
class s_lang_controller final : public i_lang_controller {
public:
  // `program_folder`: the folder whose language/ subfolder holds the packs.
  explicit s_lang_controller(std::wstring program_folder);
  ~s_lang_controller() override;

  bool load(const wchar_t* module_path) override;
  i_language* get_language() override;

private:
  void unload();

  const std::wstring m_program_folder;
  s_platform::s_dynlib m_module;
  i_language* m_language = nullptr; // one reference held
};

} // namespace s_core::s_resources
