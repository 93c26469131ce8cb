/*
 * Loads a checked control library and resolves its DllGetClassObject and DllCanUnloadNow entries.
 * It unloads the library only when DllCanUnloadNow returns S_OK. Until open succeeds,
 * get_class_object returns CLASS_E_CLASSNOTAVAILABLE.
 */
#include "hosts/chartbridge/component/s_component_library.h"

#include "hosts/chartbridge/component/class_registry.h"

namespace s_core::s_component {

s_component_library::~s_component_library() {
  // When objects of the library are still in use, keep_loaded leaves it loaded past this object,
  // so the code of those live objects stays mapped.
  if (!unload_if_unused())
    m_library.keep_loaded();
}

bool s_component_library::open(const std::wstring& path, std::wstring& error) {
  if (m_library.is_open()) {
    error = L"A library is loaded already";
    return false;
  }
  if (!check_library_file(path, error))
    return false;
  if (!m_library.open(path)) {
    error = L"Cannot load '" + path + L"': " + m_library.error();
    return false;
  }
  m_get_class_object = m_library.function<dll_get_class_object_fn>("DllGetClassObject");
  m_can_unload_now = m_library.function<dll_can_unload_now_fn>("DllCanUnloadNow");
  // Both entries are required. If only one resolves, both pointers are cleared and the library is
  // closed, so is_open reports false again.
  if (!m_get_class_object || !m_can_unload_now) {
    error = L"'" + path + L"' is not a control library";
    m_get_class_object = nullptr;
    m_can_unload_now = nullptr;
    m_library.close();
    return false;
  }
  return true;
}

HRESULT s_component_library::get_class_object(const s_guid& clsid, const s_guid& iid, void** object) {
  if (!object)
    return E_POINTER;
  *object = nullptr;
  return m_get_class_object ? m_get_class_object(&clsid, &iid, object) : CLASS_E_CLASSNOTAVAILABLE;
}

bool s_component_library::unload_if_unused() {
  if (!m_library.is_open())
    return true;
  // While the library is open this pointer is set, because open closes the library whenever either
  // entry is missing.
  if (m_can_unload_now() != S_OK)
    return false;
  m_get_class_object = nullptr;
  m_can_unload_now = nullptr;
  m_library.close();
  return true;
}

} // namespace s_core::s_component
