#pragma once
#include <atomic>
#include <memory>

#include "hosts/chartbridge/component/component.h"
#include "hosts/viewhost/s_gl_canvas.h"
#include "hosts/viewhost/s_view_events.h"
#include "shared/i_viewshell.h"

namespace s_core::s_chartbridge {

// ISndDlg: the control's own interface, which has no methods.
class ISndDlg : public s_component::i_unknown {
protected:
  ~ISndDlg() = default;
};

// The control: a window of its own in the host's window that shows the
// whole display. When its window is made it starts the application embedded
// (no window object, no interlock) and binds it to the window; it forwards
// the window's messages and the 5 ms drawing tick as the display program
// does, and stops the application when its window goes. Each control keeps
// the library in use while it lives. UI thread only, but for the count.
class CSndDlg final : public s_component::i_windowed_control, public ISndDlg {
public:
  CSndDlg();

  s_component::HRESULT query_interface(const s_guid& iid, void** object) override;
  uint32_t add_ref() override;
  uint32_t release() override;

  s_component::HRESULT create_window(native_window parent, const s_window_rect& rect) override;
  s_component::HRESULT set_rect(const s_window_rect& rect) override;
  native_window window() override;
  s_component::HRESULT destroy_window() override;

private:
  ~CSndDlg();

  // The window's creation: 0, or -1 when the window must not be made.
  int OnCreate();
  void OnDestroy();

  std::atomic<uint32_t> m_refs{1};
  s_viewhost::s_gl_canvas* m_view = nullptr;
  std::unique_ptr<s_viewhost::s_view_events> m_events;
  i_viewshell* m_app = nullptr;
  bool m_log_open = false;
};

} // namespace s_core::s_chartbridge
