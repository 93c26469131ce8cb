/*
 * Embeds one control in a container window. embed reads the component store, resolves the ProgID,
 * opens the library if none is open, gets the class factory and creates the windowed control. It
 * then has the control make a window over the client area. The size handler bound in the
 * constructor keeps that window's rectangle equal to the client area. release undoes these steps
 * in reverse order and unloads the library only when the library reports no object in use.
 */
#include "hosts/chartbridge/component/s_control_site.h"

#include "hosts/chartbridge/component/class_registry.h"
#include "hosts/chartbridge/component/store_file.h"
#include "platform/wformat.h"

namespace s_core::s_component {

s_control_site::s_control_site(wxWindow* container) : m_container(container) {
  m_container->Bind(wxEVT_SIZE, &s_control_site::on_size, this);
}

s_control_site::~s_control_site() {
  release();
  m_container->Unbind(wxEVT_SIZE, &s_control_site::on_size, this);
}

HRESULT s_control_site::embed(const std::wstring& progid, const std::wstring& store_path,
                              std::wstring& error) {
  if (m_control) {
    error = L"A control is embedded already";
    return E_UNEXPECTED;
  }
  const std::wstring path = store_path.empty() ? default_store_path() : store_path;
  s_registry_store store;
  // A missing store gets its own message here and falls through to the refused case. For a refused
  // store, read_store has already put the reason in `error`.
  switch (read_store(path, store, error)) {
  case e_store_read::ok: break;
  case e_store_read::missing:
    error = L"No component is registered ('" + path + L"' is missing)";
    [[fallthrough]];
  case e_store_read::refused: return REGDB_E_CLASSNOTREG;
  }
  s_class_location location;
  if (!resolve_progid(store, progid, location, error))
    return REGDB_E_CLASSNOTREG;
  // A library left open by an earlier embed is used as it is.
  if (!m_library.is_open() && !m_library.open(location.library, error))
    return CLASS_E_CLASSNOTAVAILABLE;

  i_class_factory* factory = nullptr;
  HRESULT result =
      m_library.get_class_object(location.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (succeeded(result)) {
    result = factory->create_instance(nullptr, IID_windowed_control, reinterpret_cast<void**>(&m_control));
    // The factory reference is dropped as soon as create_instance returns. m_control keeps the
    // reference that create_instance handed out.
    factory->release();
  }
  if (succeeded(result)) {
    const wxSize size = m_container->GetClientSize();
    result = m_control->create_window(to_native_window(m_container), {0, 0, size.x, size.y});
  }
  // Every failure goes through release, which destroys the window only if one exists and may
  // unload the library. The code is shown as eight hex digits, for example 0x80004005.
  if (!succeeded(result)) {
    error = L"The control of '" + progid + L"' could not be made (" +
            s_platform::format_wide(16, L"0x%08X", unsigned(result)) + L")";
    release();
  }
  return result;
}

void s_control_site::release() {
  if (i_windowed_control* control = m_control) {
    // m_control is cleared before the control is called, so control() reports none during teardown
    // and on_size skips it.
    m_control = nullptr;
    if (control->window())
      control->destroy_window();
    control->release();
  }
  m_library.unload_if_unused();
}

void s_control_site::on_size(wxSizeEvent& event) {
  // Skip lets the container's own size handling run as well.
  event.Skip();
  if (m_control && m_control->window()) {
    const wxSize size = m_container->GetClientSize();
    m_control->set_rect({0, 0, size.x, size.y});
  }
}

} // namespace s_core::s_component
