#include "lexhub/s_lang_controller.h"

#include <new>

#include "lexhub/lexhub.h"
#include "platform/paths.h"
#include "shared/language_module.h"
#include "shared/s_logger.h"

namespace s_core::s_resources {
using namespace s_logger;

s_lang_controller::s_lang_controller(std::wstring program_folder)
    : m_program_folder(std::move(program_folder)) {}

s_lang_controller::~s_lang_controller() {
  unload();
}

bool s_lang_controller::load(const wchar_t* module_path) {
  unload();
  const std::wstring path = module_path ? module_path : L"";
  std::wstring file;
  if (!s_platform::resolve_module_file(m_program_folder, path, L"language", file)) {
    log_f(L"Module path refused: '%s'", L"", 0, ERROR, path.c_str());
    return false;
  }
  if (!m_module.open(file)) {
    log_f(L"Cannot load language module: '%s'; err - '%d'", L"", 0, ERROR, path.c_str(),
          m_module.error_code());
    log_f(L"Loader error: '%s'", L"", 0, ERROR, m_module.error().c_str());
    return false;
  }
  // The title is not used here, but a module without it is no language pack.
  if (!m_module.symbol("get_language_title")) {
    log_s(L"Cannot find 'get_language_title'", L"", 0, ERROR);
    m_module.close();
    return false;
  }
  const auto create = m_module.function<create_language_object_fn>("create_language_object");
  if (!create) {
    log_s(L"Cannot find 'create_language_object'", L"", 0, ERROR);
    m_module.close();
    return false;
  }
  m_language = create();
  if (!m_language) {
    // The module stays until the next load or the controller's end.
    log_s(L"Cannot create p_lang object", L"", 0, ERROR);
    return false;
  }
  log_f(L"Language '%s' is loaded succesfull", L"", 0, TRACE, path.c_str());
  return true;
}

i_language* s_lang_controller::get_language() {
  if (m_language)
    m_language->add_ref();
  return m_language;
}

void s_lang_controller::unload() {
  if (m_language) {
    const int32_t count = m_language->ref_count();
    safe_release(m_language);
    if (count != 1) {
      // Somebody still holds the object: its code must stay mapped.
      log_f(L"Leak language object, cnt ref: '%d'", L"", 0, FATAL, int(count));
      m_module.keep_loaded();
    }
  }
  m_module.close();
}

i_lang_controller* create_lexhub() {
  // The packs lie beside this library, in the program folder's language/.
  static const int anchor = 0;
  return new (std::nothrow) s_lang_controller(s_platform::module_folder(&anchor));
}

} // namespace s_core::s_resources
