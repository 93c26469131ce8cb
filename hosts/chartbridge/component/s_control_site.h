#pragma once
#include <wx/window.h>

#include <string>

#include "hosts/chartbridge/component/component.h"
#include "hosts/chartbridge/component/s_component_library.h"

namespace s_core::s_component {

// Where a host embeds a control: a window of the host that the control's
// window fills and follows. UI thread only.
class s_control_site {
public:
  explicit s_control_site(wxWindow* container);
  ~s_control_site();
  s_control_site(const s_control_site&) = delete;
  s_control_site& operator=(const s_control_site&) = delete;

  // Finds the class of the ProgID in the store (the user's store when
  // `store_path` is empty), loads its library, makes the control and has it
  // make its window over the container's client area. S_OK, or the failure
  // with the reason in `error`; nothing stays made after a failure.
  HRESULT embed(const std::wstring& progid, const std::wstring& store_path, std::wstring& error);
  // The control takes its window down and is released; its library is
  // unloaded when it holds no object any more.
  void release();

  i_windowed_control* control() const { return m_control; }
  bool library_loaded() const { return m_library.is_open(); }

private:
  void on_size(wxSizeEvent& event);

  wxWindow* m_container;
  s_component_library m_library;
  i_windowed_control* m_control = nullptr;
};

} // namespace s_core::s_component
