// A settings-dialogs library for the application's tests: panels that keep
// their visibility, place and size and write every call into the journal
// file named by KVR_FAKE_DLGPACK_JOURNAL. Built whole and once without the
// exit confirmation (KVR_FAKE_DLGPACK_NO_EXIT).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/utf16.h"
#include "shared/dlgpack_module.h"

namespace {

// Appends one line per call, opening the file in append mode and closing it each time. When the
// variable is unset or empty, or the file does not open, the call leaves no trace.
void note(const std::string& line) {
  const char* path = std::getenv("KVR_FAKE_DLGPACK_JOURNAL");
  if (!path || !*path)
    return;
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
  }
}

template <class I> class s_panel : public I {
public:
  explicit s_panel(const char* name) : m_name(name) {}
  void connect_delegates(s_core::s_gui::s_gui_sounder_delegates*,
                         s_core::s_gui::s_gui_ctrl_delegates*) override {
    note(m_name + " connect");
  }
  void disconnect_delegates(s_core::s_gui::s_gui_sounder_delegates*,
                            s_core::s_gui::s_gui_ctrl_delegates*) override {
    note(m_name + " disconnect");
  }
  // is_visible returns whatever the last show gave, and false before any show.
  void show(bool on) override {
    m_visible = on;
    note(m_name + (on ? " show" : " hide"));
  }
  bool is_visible() override { return m_visible; }
  void move(int x, int y) override { note(m_name + " move " + std::to_string(x) + " " + std::to_string(y)); }
  void resize(int w, int h) override {
    note(m_name + " resize " + std::to_string(w) + " " + std::to_string(h));
  }
  // A null folder is written as an empty one, so the line ends in "load " with a trailing space.
  void load(const wchar_t* folder, s_core::i_main*) override {
    note(m_name + " load " + s_core::s_platform::to_utf8(folder ? folder : L""));
  }
  void update_theme(s_core::s_resources::i_theme_mgr*) override {}

protected:
  std::string m_name;
  bool m_visible = false;
};

class s_listfiles final : public s_panel<s_core::s_gui::i_gui_os_listfile_panel> {
public:
  s_listfiles() : s_panel("listfiles") {}
  // A null player is journaled as "fill none" rather than "fill".
  void fill_from_player(s_core::s_devices::i_device* player) override {
    note(m_name + (player ? " fill" : " fill none"));
  }
};

class s_echo_list final : public s_panel<s_core::s_gui::i_gui_os_listfile_echo_panel> {
public:
  explicit s_echo_list(const char* name) : s_panel(name) {}
  void set_listener(s_core::s_gui::i_file_desc_listener*) override { note(m_name + " listener"); }
  void open_folder(const wchar_t* folder) override {
    note(m_name + " open " + s_core::s_platform::to_utf8(folder ? folder : L""));
  }
  void clear() override { note(m_name + " clear"); }
};

// One object of each panel lives for the whole process. Every factory call returns that same
// object, so its visibility carries over from one call to the next.
s_panel<s_core::s_gui::i_gui_os_window_panel> settings("settings");
s_listfiles listfiles;
s_echo_list screenshots("screenshots");
s_echo_list profiles("profiles");

} // namespace

// The embedded flag only changes the journal line; the same settings panel comes back either way.
s_core::s_gui::i_gui_os_window_panel* create_settings_panel(s_core::native_window, bool embedded) {
  note(std::string("create settings") + (embedded ? " embedded" : ""));
  return &settings;
}
// The three choosers are handed out without a journal line; only the calls made on them are
// journaled.
s_core::s_gui::i_gui_os_listfile_panel* create_dlg_choose_play_file(s_core::native_window, bool) {
  return &listfiles;
}
s_core::s_gui::i_gui_os_listfile_echo_panel* create_dlg_choose_screenshot_file(s_core::native_window, bool) {
  return &screenshots;
}
s_core::s_gui::i_gui_os_listfile_echo_panel* create_dlg_choose_profiles_file(s_core::native_window, bool) {
  return &profiles;
}
void update_texts_windows(s_core::s_resources::i_language*) {
  note("texts");
}
void destroy_windows() {
  note("destroy");
}
#ifndef KVR_FAKE_DLGPACK_NO_EXIT
// Journals the call first, then returns the integer in KVR_FAKE_DLGPACK_EXIT, or 1 when it is
// unset. atoi makes text that is not a number 0.
int create_dlg_exit_file() {
  const char* answer = std::getenv("KVR_FAKE_DLGPACK_EXIT");
  note("exit confirmation");
  return answer ? std::atoi(answer) : 1;
}
#endif
