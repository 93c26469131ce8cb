/*
 * Runs the display program's start-up and shutdown around the message loop. start checks the
 * interlock, opens the log, creates the application, then hands it the window object and the view.
 * shut_down releases the application before it closes the log. A failed start and the shutdown
 * share release_app, which clears m_app before calling done, so a second call never calls done
 * again. The destructor calls shut_down once more, and m_log_open keeps the log from being closed
 * twice.
 */
#include "hosts/kvr-700/s_display_program.h"

#include "hosts/kvr-700/error_box.h"
#include "hosts/viewhost/host_folders.h"
#include "platform/stop_signals.h"
#include "shared/s_logger.h"

namespace s_core::s_kvr700 {

s_display_program::s_display_program(std::wstring program_folder)
    : m_program_folder(std::move(program_folder)) {}

s_display_program::~s_display_program() {
  shut_down();
}

bool s_display_program::start(s_display_frame& frame) {
  m_frame = &frame;
  m_window = std::make_unique<s_proxy_helper>(frame);
  m_interlock = s_interlock::check_start(s_interlock::e_program::display, m_program_folder);
  if (!m_interlock.may_start) {
    // The refusal is kept apart from other failures so that the caller can end with a different
    // code; the log has not been opened.
    m_refused = true;
    show_error_box(m_interlock.message, nullptr);
    return false;
  }
  s_logger::log_init(s_viewhost::host_log_file(m_program_folder, L"sounder.log").c_str(),
                     s_logger::log_all_levels);
  m_log_open = true;

  m_app = create_proxy_module(m_program_folder.c_str());
  // This returns false with the log already open; the later shut_down closes it.
  if (!m_app)
    return false;
  // Messages from here on reach the application, those of the start-up too.
  frame.set_app(m_app);
  s_logger::log_s(L"configuration set hwnd", L"", 0, s_logger::DEBUG);
  // A failed start-up step is followed by done, which releases what the
  // application obtained.
  if (!m_app->init(L"configuration.xml", m_window.get(), false) ||
      !m_app->set_hwnd(to_native_window(frame.view()))) {
    release_app();
    return false;
  }
  const wxSize client = frame.view()->GetClientSize();
  m_app->on_size(client.x, client.y);
  frame.view()->SetFocus();
  return true;
}

void s_display_program::release_app() {
  if (m_frame) {
    m_frame->events().stop_timer();
    m_frame->set_app(nullptr);
  }
  // m_app is cleared before done, so a repeated release finds nothing to do.
  if (i_viewshell* app = m_app) {
    m_app = nullptr;
    app->done();
    release_proxy_module(app);
  }
}

void s_display_program::shut_down(int stop_signal) {
  release_app();
  if (m_log_open) {
    m_log_open = false;
    // A zero signal is a normal end and adds no line.
    if (stop_signal)
      s_logger::log_f(L"Ended on %s as on the operator's exit, without the confirmation", L"", 0,
                      s_logger::INFO, s_platform::s_stop_signals::name(stop_signal).c_str());
    s_logger::log_done();
  }
}

void log_start_without_display(const std::wstring& program_folder, const std::wstring& sentence) {
  const s_interlock::s_start_check check =
      s_interlock::check_start(s_interlock::e_program::display, program_folder);
  if (!check.may_start)
    return;
  s_logger::log_init(s_viewhost::host_log_file(program_folder, L"sounder.log").c_str(),
                     s_logger::log_all_levels);
  s_logger::log_s(sentence.c_str(), L"", 0, s_logger::ERROR);
  s_logger::log_done();
}

} // namespace s_core::s_kvr700
