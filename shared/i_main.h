#pragma once
#include "shared/i_ref.h"
#include "shared/s_result.h"

namespace s_core {
class i_config;
class i_profile;
class i_window;
} // namespace s_core
namespace s_core::s_devices {
class i_device_enum;
class i_unitmaster;
} // namespace s_core::s_devices
namespace s_core::s_graph {
class i_double_buffer;
class i_gl_target;
} // namespace s_core::s_graph
namespace s_core::s_proto {
class i_storage_packets;
}
namespace s_core::s_resources {
class i_lang_controller;
class i_language;
class i_theme_mgr;
} // namespace s_core::s_resources

namespace s_core {

// Told of each file that i_main::find_files finds, before find_files
// returns. No reference count.
class i_listen_filenames {
public:
  // The folder as given followed by the file's name.
  virtual void on_file_name(const wchar_t* path) = 0;

protected:
  ~i_listen_filenames() = default;
};

// The core of a program: creates the configuration and every service it
// names in a fixed order, hands them out and releases them in a fixed order.
// The display's controller (main/) and the configuration utility's core
// implement it. Getters add a reference that the caller releases; they give
// null for what was not created.
class i_main : public i_ref {
public:
  // Loads base folder + configuration file and creates the drawing surface,
  // the packet store, the profile store, the language controller with its
  // pack and the theme manager with its theme. False at the first step that
  // fails; what was made stays until the release.
  virtual bool init(const wchar_t* base_folder, const wchar_t* config_file, bool allow_syscolors) = 0;
  // Creates the device controller with every configured device, the link
  // controller with every configured link, binds the links and hands every
  // device the packet store. False at the first step that fails.
  virtual bool init_modules() = 0;
  // The configured screen mode on the host's window.
  virtual bool apply_screen(i_window* window) = 0;
  virtual s_graph::i_double_buffer* get_renderer() = 0;
  // Binds the drawing surface to the window; false when the driver is refused.
  virtual bool init_renderer(s_graph::i_gl_target* window) = 0;
  // Passes the elapsed milliseconds to every device's tick (housekeeping thread).
  virtual void tick(unsigned elapsed_ms) = 0;
  virtual s_resources::i_language* get_language() = 0;
  virtual i_config* get_config() = 0;
  virtual s_resources::i_theme_mgr* get_theme_mgr() = 0;
  virtual s_resources::i_lang_controller* get_lang_controller() = 0;
  virtual i_profile* get_profile() = 0;
  virtual s_devices::i_unitmaster* get_unitmaster() = 0;
  // Walks the devices of a type (every device for null or empty).
  virtual void enum_devices(const wchar_t* type_filter, s_devices::i_device_enum* listener, int mode) = 0;
  virtual s_proto::i_storage_packets* get_storage() = 0;
  // Every entry of the folder (which ends with a separator) whose name
  // matches the mask ('*' and '?'), told to the listener.
  virtual void find_files(const wchar_t* folder, const wchar_t* mask, i_listen_filenames* listener) = 0;
  // Deletes a file: 0, or -1 with the result set to "DFMO" and detail -1.
  // The result is left alone on success.
  virtual int remove_file(s_result* result, const wchar_t* path) = 0;
};

} // namespace s_core
