/*
 * Implements the windowed control: reference counting and interface lookup, then a window
 * lifecycle. create_window makes a GL canvas and its event forwarder, and OnCreate opens the
 * shared log, loads the proxy application from the module folder, initialises it and binds it to
 * the canvas. destroy_window runs OnDestroy, which stops the tick, unbinds and releases the
 * application and closes the log, before the canvas is destroyed. Each instance holds a module
 * lock from construction to destruction, so DllCanUnloadNow answers S_FALSE while any control
 * lives.
 */
#include "hosts/chartbridge/control/CSndDlg.h"

#include "hosts/chartbridge/control/CChartbridgeModule.h"
#include "hosts/chartbridge/control/chartbridge_ids.h"
#include "hosts/viewhost/host_folders.h"
#include "shared/s_logger.h"

namespace s_core::s_chartbridge {
using namespace s_component;
namespace {

// The control's window gets double clicks; a press gives it the focus
// before the application hears it, and the capture after.
constexpr s_viewhost::s_press_rule control_press_rule{.focus_then_capture = true,
                                                      .double_click_is_press = false};

} // namespace

CSndDlg::CSndDlg() {
  CChartbridgeModule::instance().lock();
}

CSndDlg::~CSndDlg() {
  // Tears the window down first, so the application is done and the log closed even when the host
  // never called destroy_window; after an explicit call this returns S_FALSE and does nothing.
  destroy_window();
  CChartbridgeModule::instance().unlock();
}

HRESULT CSndDlg::query_interface(const s_guid& iid, void** object) {
  if (!object)
    return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_windowed_control)
    *object = static_cast<i_windowed_control*>(this);
  else if (iid == IID_ISndDlg)
    *object = static_cast<ISndDlg*>(this);
  else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Each interface handed out carries its own reference, which the caller must release.
  add_ref();
  return S_OK;
}

uint32_t CSndDlg::add_ref() {
  return m_refs.fetch_add(1) + 1;
}

uint32_t CSndDlg::release() {
  // fetch_sub returns the old count: from 1 it yields 0, the object deletes itself, and nothing
  // may touch `this` afterwards.
  const uint32_t left = m_refs.fetch_sub(1) - 1;
  if (left == 0)
    delete this;
  return left;
}

HRESULT CSndDlg::create_window(native_window parent, const s_window_rect& rect) {
  if (m_view)
    return E_UNEXPECTED;
  if (!parent)
    return E_INVALIDARG;
  m_view = new s_viewhost::s_gl_canvas(to_wx_window(parent), wxID_ANY, wxPoint(rect.x, rect.y),
                                       wxSize(rect.width, rect.height));
  m_events = std::make_unique<s_viewhost::s_view_events>(m_view, control_press_rule);
  if (OnCreate() == 0)
    return S_OK;
  // A window whose creation failed still hears of its destruction.
  destroy_window();
  return E_FAIL;
}

HRESULT CSndDlg::set_rect(const s_window_rect& rect) {
  if (!m_view)
    return E_UNEXPECTED;
  m_view->SetSize(rect.x, rect.y, rect.width, rect.height);
  return S_OK;
}

native_window CSndDlg::window() {
  return to_native_window(m_view);
}

HRESULT CSndDlg::destroy_window() {
  if (!m_view)
    return S_FALSE;
  OnDestroy();
  m_events.reset();
  m_view->Destroy();
  m_view = nullptr;
  return S_OK;
}

int CSndDlg::OnCreate() {
  const std::wstring& folder = CChartbridgeModule::instance().module_folder();
  s_logger::log_init(s_viewhost::host_log_file(folder, L"merovax.log").c_str(), s_logger::log_all_levels);
  m_log_open = true;
  m_app = create_proxy_module(folder.c_str());
  if (!m_app)
    return -1;
  m_events->set_app(m_app);
  // An application that cannot start keeps the window, showing nothing;
  // the log says why.
  if (!m_app->init(L"configuration.xml", nullptr, true))
    return 0;
  if (!m_app->set_hwnd(to_native_window(m_view))) {
    // Unwinds in reverse: the forwarder lets go first, then done and release, and m_app is cleared
    // so the OnDestroy run by create_window's failure path skips it.
    m_events->set_app(nullptr);
    m_app->done();
    release_proxy_module(m_app);
    m_app = nullptr;
    return -1;
  }
  const wxSize client = m_view->GetClientSize();
  m_app->on_size(client.x, client.y);
  m_events->start_timer();
  m_view->SetFocus();
  return 0;
}

void CSndDlg::OnDestroy() {
  m_events->stop_timer();
  m_events->set_app(nullptr);
  // The forwarder was unbound and the tick stopped above, so nothing reaches the application while
  // done() runs.
  if (i_viewshell* app = m_app) {
    m_app = nullptr;
    app->done();
    release_proxy_module(app);
  }
  // Closed after the application is done, so its last messages still reach the log.
  if (m_log_open) {
    m_log_open = false;
    s_logger::log_done();
  }
}

} // namespace s_core::s_chartbridge
