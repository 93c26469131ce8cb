#pragma once
#include <string>

#include "hosts/chartbridge/component/component.h"
#include "platform/dynlib.h"

namespace s_core::s_component {

// A control library loaded by a host: checked before it is loaded (see
// check_library_file), its class-object and unload entries resolved. It is
// unloaded only when it says none of its objects is in use; otherwise it
// stays loaded for the rest of the process.
class s_component_library {
public:
  s_component_library() = default;
  ~s_component_library();
  s_component_library(const s_component_library&) = delete;
  s_component_library& operator=(const s_component_library&) = delete;

  bool open(const std::wstring& path, std::wstring& error);
  bool is_open() const { return m_library.is_open(); }
  HRESULT get_class_object(const s_guid& clsid, const s_guid& iid, void** object);
  // Unloads it when it can go; true when it is not loaded any more.
  bool unload_if_unused();

private:
  s_platform::s_dynlib m_library;
  dll_get_class_object_fn m_get_class_object = nullptr;
  dll_can_unload_now_fn m_can_unload_now = nullptr;
};

} // namespace s_core::s_component
