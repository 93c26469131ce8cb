#include "hosts/relaytray/gui/proxy_kvr_dlg.h"

#include <algorithm>
#include <iterator>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include "hosts/relaytray/gui/program_icon.h"
#include "hosts/relaytray/gui/relaytray_resources.h"

using namespace s_core::s_relaytray;

namespace {

// The radio button of each port type, in port-type order.
constexpr int port_buttons[] = {id_port_disabled, id_port_serial, id_port_lan, id_port_mailslots,
                                id_port_virtual};

// Wide enough for a configuration path to wrap into a few lines.
constexpr int status_width = 360;

// How often the status line takes in the count of dropped sentences.
constexpr int refresh_ms = 1000;

} // namespace

CProxyKVRDlg::CProxyKVRDlg(const s_setup& setup)
    : m_setup(setup), m_core(std::make_unique<s_relay_core>(this, s_relay_core::real_factories, setup.pace)),
      m_controls(*m_core) {
  dialog_resources().load_dialog(this, nullptr, id_relay_dialog);
  SetIcons(program_icons());

  m_tray = std::make_unique<s_icon_tray>([this] { toggle_shown(); }, [this] { show_about(); });
  m_tray->add_icon(GetIcons().GetIcon(32));
  m_tray->show(L"main", s_icon_tray::add);

  for (int id : port_buttons)
    Bind(wxEVT_RADIOBUTTON, &CProxyKVRDlg::on_port_type, this, id);
  Bind(
      wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& event) { event.IsChecked() ? StartRelay() : StopRelay(); },
      id_start);
  // "Port Settings" has no action: the port is the one the configuration names.
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); }, id_exit);
  Bind(wxEVT_CLOSE_WINDOW, &CProxyKVRDlg::on_close, this);
  Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
    wxMenu menu;
    menu.Append(id_about_command, "&About...");
    PopupMenu(&menu);
  });
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { show_about(); }, id_about_command);
  m_refresh.SetOwner(this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (m_controls.refresh())
      show_view();
  });
  m_refresh.Start(refresh_ms);

  InitCore(m_setup.base_folder, m_setup.file_name);
  m_controls.init(m_core->startup_result().ok());
  show_view();
  // Hidden in the tray, unless there is none or the user must read why the
  // relay cannot start.
  if (!m_core->startup_result().ok() || m_tray->shown().empty() || !s_icon_tray::available())
    Show();
}

CProxyKVRDlg::~CProxyKVRDlg() {
  m_refresh.Stop();
  // The core first: its devices' threads may still report to the dialog.
  m_core.reset();
  m_tray.reset();
}

void CProxyKVRDlg::InitCore(const std::wstring& base_folder, const std::wstring& file_name) {
  m_core->init_core(base_folder, file_name);
}

void CProxyKVRDlg::StartRelay() {
  m_controls.toggle_start(true);
  show_view();
}

void CProxyKVRDlg::StopRelay() {
  m_controls.toggle_start(false);
  show_view();
}

void CProxyKVRDlg::on_client_started() {
  CallAfter([this] {
    m_controls.client_started();
    show_view();
  });
}

void CProxyKVRDlg::on_client_connected() {
  CallAfter([this] {
    m_controls.client_connected();
    show_view();
  });
}

void CProxyKVRDlg::on_client_stopped() {
  CallAfter([this] {
    m_controls.client_stopped();
    show_view();
  });
}

void CProxyKVRDlg::on_port_type(wxCommandEvent& event) {
  const int* button = std::find(std::begin(port_buttons), std::end(port_buttons), event.GetId());
  m_controls.choose_port_type(int(button - std::begin(port_buttons)));
  show_view();
}

void CProxyKVRDlg::show_view() {
  const s_relay_view& view = m_controls.view();
  if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(port_buttons[view.port_type])))
    radio->SetValue(true);
  if (auto* start = dynamic_cast<wxToggleButton*>(FindWindow(id_start))) {
    start->SetValue(view.start_checked);
    start->Enable(view.start_enabled);
  }
  if (wxWindow* settings = FindWindow(id_port_settings))
    settings->Enable(view.port_settings_enabled);
  if (auto* status = dynamic_cast<wxStaticText*>(FindWindow(id_status))) {
    status->SetLabel(wxString(view.status));
    status->Wrap(status_width);
  }
  if (wxSizer* sizer = GetSizer())
    sizer->SetSizeHints(this);
}

void CProxyKVRDlg::toggle_shown() {
  if (IsShown() && !IsIconized()) {
    Hide();
    return;
  }
  if (IsIconized())
    Iconize(false);
  Show();
  Raise();
}

// The close box hides the dialog while the tray can bring it back.
void CProxyKVRDlg::on_close(wxCloseEvent& event) {
  if (!event.CanVeto()) {
    Destroy();
    return;
  }
  event.Veto();
  if (!m_tray->shown().empty() && s_icon_tray::available())
    Hide();
  else
    Iconize();
}

std::unique_ptr<wxDialog> CProxyKVRDlg::make_about_box() {
  auto about = std::make_unique<wxDialog>();
  dialog_resources().load_dialog(about.get(), this, id_about_dialog);
  if (auto* icon = dynamic_cast<wxStaticBitmap*>(about->FindWindow(id_about_icon)))
    icon->SetBitmap(program_bitmap(32));
  if (wxSizer* sizer = about->GetSizer())
    sizer->SetSizeHints(about.get());
  return about;
}

void CProxyKVRDlg::show_about() {
  make_about_box()->ShowModal();
}
