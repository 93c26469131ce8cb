#pragma once

namespace s_core {
class i_main;
}
namespace s_core::s_devices {
class i_device;
}
namespace s_core::s_resources {
class i_theme_mgr;
}

namespace s_core::s_gui {

struct s_gui_sounder_delegates;
struct s_gui_ctrl_delegates;

// The native windows the settings dialogs hand the application: the
// settings panel and the three file choosers, docked beside the echogram.
// They are objects of the dialogs' library, not reference counted, never
// deleted by the application, valid until the library is unloaded; their
// windows exist between the library's create entry point and its
// destroy_windows. UI thread only. Slot order is part of the contract.
class i_gui_os_window_panel {
public:
  virtual ~i_gui_os_window_panel() = default;
  // Subscribes (and removes) the panel's handlers on the two bundles.
  virtual void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) = 0;
  virtual void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) = 0;
  virtual void show(bool on) = 0;
  virtual bool is_visible() = 0;
  // Within the parent window: position without resizing, size without moving.
  virtual void move(int x, int y) = 0;
  virtual void resize(int width, int height) = 0;
  // The program folder (with its separator) and the main controller.
  virtual void load(const wchar_t* folder, i_main* main) = 0;
  // The theme changed.
  virtual void update_theme(s_resources::i_theme_mgr* manager) = 0;
};

// The record-file chooser: the files the player can play.
class i_gui_os_listfile_panel : public i_gui_os_window_panel {
public:
  virtual void fill_from_player(s_devices::i_device* player) = 0;
};

// Told by the screenshot chooser of each listed screenshot and of its
// emptying, on the UI thread. No reference count.
class i_file_desc_listener {
public:
  virtual void on_file_desc(const wchar_t* path, const wchar_t* description) = 0;
  virtual void on_clear() = 0;

protected:
  ~i_file_desc_listener() = default;
};

// The screenshot and profile choosers: files of a folder.
class i_gui_os_listfile_echo_panel : public i_gui_os_window_panel {
public:
  virtual void set_listener(i_file_desc_listener* listener) = 0;
  // Adds the files of the folder (with its separator) to those listed.
  virtual void open_folder(const wchar_t* folder) = 0;
  virtual void clear() = 0;
};

} // namespace s_core::s_gui
