// A navigation-system host of the control, as small as one can be: one
// window whose client area the control "chartbridge.SndDlg" fills, found in
// the user's component store (the control registers itself there). The
// close box ends it, and so do SIGTERM, SIGHUP and SIGINT: the control is
// released first (the application done: its profile saved, a recording
// finished, its devices closed), then the host's log, the control's too
// (`Logs/merovax.log` beside the program folder), is closed.
//   chartbridge-host [--size WIDTHxHEIGHT]
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <cstdio>
#include <memory>
#include <string>

#include "hosts/chartbridge/component/s_control_site.h"
#include "hosts/viewhost/host_folders.h"
#include "platform/dynlib.h"
#include "platform/paths.h"
#include "platform/program_start.h"
#include "platform/stop_signals.h"
#include "platform/utf16.h"
#include "platform/wxdialogs/stop_on_signals.h"
#include "shared/s_logger.h"

using namespace s_core;

namespace {

constexpr wchar_t control_progid[] = L"chartbridge.SndDlg";

constexpr const char* usage = R"(usage: chartbridge-host [--size WIDTHxHEIGHT]
A navigation-system host of the display control, as small as one can be:
one window (1024x768 unless --size says otherwise, 100 to 16384 pixels each
way) that the control "chartbridge.SndDlg", registered in the user's
component store, fills on the X display $DISPLAY. The close box ends it,
and so do SIGTERM, SIGHUP and SIGINT (Ctrl+C), the control released first.
The log is Logs/merovax.log beside the program folder.
)";

// "--size 1024x768"; false when the arguments say anything else.
bool read_size(int argc, char** argv, wxSize& size) {
  if (argc == 1)
    return true;
  int width = 0, height = 0;
  char rest = 0;
  if (argc != 3 || std::string(argv[1]) != "--size" ||
      std::sscanf(argv[2], "%dx%d%c", &width, &height, &rest) != 2 || width < 100 || height < 100 ||
      width > 16384 || height > 16384)
    return false;
  size = wxSize(width, height);
  return true;
}

class s_host_app final : public wxApp {
public:
  bool OnInit() override {
    SetAppName("chartbridge-host");
    wxSize size(1024, 768);
    if (!read_size(argc, argv, size)) {
      std::fputs(usage, stderr);
      return false;
    }
    m_stops = std::make_unique<s_dialogs::s_stop_on_signals>([this] {
      if (m_frame)
        m_frame->Close(true);
    });
    s_logger::log_init(s_viewhost::host_log_file(s_platform::program_folder(), L"merovax.log").c_str(),
                       s_logger::log_all_levels);
    m_log_open = true;
    m_frame = new wxFrame(nullptr, wxID_ANY, "chartbridge host", wxDefaultPosition, size);
    auto* container = new wxPanel(m_frame);
    m_frame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { end(); });
    m_frame->Show();
    m_site = std::make_unique<s_component::s_control_site>(container);
    std::wstring error;
    if (!s_component::succeeded(m_site->embed(control_progid, L"", error))) {
      std::fprintf(stderr, "chartbridge-host: %s\n", s_platform::to_utf8(error).c_str());
      end();
      m_exit_code = 1;
    }
    return true;
  }

  int OnRun() override {
    const int code = m_frame && !m_stops->signal() ? wxApp::OnRun() : 0;
    end();
    close_log();
    return m_exit_code ? m_exit_code : code;
  }

private:
  // The control released (its window goes with it), then the window.
  void end() {
    m_site.reset();
    if (wxFrame* frame = m_frame) {
      m_frame = nullptr;
      frame->Destroy();
    }
  }

  void close_log() {
    if (!m_log_open)
      return;
    m_log_open = false;
    if (const int signal = m_stops->signal())
      s_logger::log_f(L"Ended on %s as on the host's close, the control released", L"", 0, s_logger::INFO,
                      s_platform::s_stop_signals::name(signal).c_str());
    s_logger::log_done();
  }

  std::unique_ptr<s_dialogs::s_stop_on_signals> m_stops;
  wxFrame* m_frame = nullptr;
  std::unique_ptr<s_component::s_control_site> m_site;
  bool m_log_open = false;
  int m_exit_code = 0;
};

} // namespace

int main(int argc, char** argv) {
  if (s_platform::answers_help(argc, argv, usage))
    return 0;
  // The control's picture loader makes its GL context current from a
  // thread of its own: Xlib is made thread-safe before any call into it,
  // the look for a display included.
  XInitThreads();
  if (const std::string sentence = s_platform::missing_display("chartbridge-host"); !sentence.empty()) {
    std::fprintf(stderr, "%s\n", sentence.c_str());
    s_logger::log_init(s_viewhost::host_log_file(s_platform::program_folder(), L"merovax.log").c_str(),
                       s_logger::log_all_levels);
    s_logger::log_s(s_platform::from_utf8(sentence).c_str(), L"", 0, s_logger::ERROR);
    s_logger::log_done();
    return 1;
  }
  s_platform::keep_modules_for_leak_report();
  // The toolkit frees the dialog resources' ids only when it exits, from its
  // resource library: it must outlive the control's dialogs' library, which
  // goes with the control.
  ::dlopen("libwx_gtk3u_xrc-3.2.so.0", RTLD_NOW | RTLD_NODELETE);
  wxApp::SetInstance(new s_host_app);
  return wxEntry(argc, argv);
}
