#pragma once
#include <exception>
#include <functional>

#include "shared/export.h"
#include "shared/i_device_enum.h"
#include "shared/i_main.h"

namespace s_core::s_io {
class i_wirehub;
}

namespace s_core {

// The display's main controller: creates the configuration and the services
// it names, in start-up order, and owns them (one reference each) until its
// last release, which lets them go in this order: language controller,
// device controller, link controller, theme manager, profile store, packet
// store, drawing surface, configuration. When a device is still held
// elsewhere, the device controller's release throws s_unitmaster_exeption;
// the rest is released all the same and the exception then reaches the
// caller of that last release.
//
// No lock: start-up, the screen, the renderer and the release run on the UI
// thread, tick on the housekeeping thread once start-up is over; the members
// do not change in between.
class KVR_EXPORT s_main final : public i_main, public s_devices::i_device_enum {
public:
  // How the controller makes what it owns; tests put their own in front of
  // the real ones.
  struct s_services {
    std::function<i_config*(const wchar_t* base_folder)> configuration;
    std::function<s_graph::i_double_buffer*()> surface;
    // Whether render-to-texture may be tried.
    std::function<void(bool allow)> use_fbo;
    std::function<s_proto::i_storage_packets*()> storage;
    std::function<i_profile*()> profile;
    std::function<s_resources::i_lang_controller*()> languages;
    std::function<s_resources::i_theme_mgr*(bool change_syscolors)> themes;
    std::function<s_devices::i_unitmaster*()> units;
    std::function<s_io::i_wirehub*()> links;
  };
  static s_services real_services();

  explicit s_main(s_services services = real_services());
  ~s_main() override;

  bool init(const wchar_t* base_folder, const wchar_t* config_file, bool allow_syscolors) override;
  bool init_modules() override;
  bool apply_screen(i_window* window) override;
  s_graph::i_double_buffer* get_renderer() override;
  bool init_renderer(s_graph::i_gl_target* window) override;
  void tick(unsigned elapsed_ms) override;
  s_resources::i_language* get_language() override;
  i_config* get_config() override;
  s_resources::i_theme_mgr* get_theme_mgr() override;
  s_resources::i_lang_controller* get_lang_controller() override;
  i_profile* get_profile() override;
  s_devices::i_unitmaster* get_unitmaster() override;
  void enum_devices(const wchar_t* type_filter, s_devices::i_device_enum* listener, int mode) override;
  s_proto::i_storage_packets* get_storage() override;
  void find_files(const wchar_t* folder, const wchar_t* mask, i_listen_filenames* listener) override;
  int remove_file(s_result* result, const wchar_t* path) override;

  // Mode 0 hands the device the packet store, mode 1 the last tick; any
  // other mode does nothing.
  void on_device(const wchar_t* type_id, const wchar_t* device_id, s_devices::i_device* device,
                 int mode) override;

private:
  void last_release() override;
  // Releases what is held, in the release order; the device controller's
  // exception, if any, is handed back.
  std::exception_ptr release_services();

  const s_services m_services;
  i_config* m_config = nullptr;
  s_graph::i_double_buffer* m_renderer = nullptr;
  s_proto::i_storage_packets* m_storage = nullptr;
  s_devices::i_unitmaster* m_units = nullptr;
  s_io::i_wirehub* m_links = nullptr;
  s_resources::i_theme_mgr* m_themes = nullptr;
  s_resources::i_lang_controller* m_languages = nullptr;
  i_profile* m_profile = nullptr;
  unsigned m_last_tick = 0;
};

} // namespace s_core
