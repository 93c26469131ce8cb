#pragma once
#include <string>
#include <vector>

#include "shared/export.h"
#include "shared/i_ref.h"

namespace s_core {
class i_profile;
class i_window;
} // namespace s_core
namespace s_core::s_devices {
class i_unitmaster;
}
namespace s_core::s_io {
class i_wirehub;
}
namespace s_core::s_resources {
class i_lang_controller;
class i_theme_mgr;
} // namespace s_core::s_resources

namespace s_core {

// Devices of the configuration that start-up left out: every device of a
// module that could not be loaded, or one device whose id an earlier device
// of the file holds.
struct s_absent_devices {
  std::wstring module;               // the group's module as the file names it
  std::vector<std::wstring> devices; // their ids, in file order
  bool repeated_id = false;          // left out for its id (one device)
};

// Links of the configuration that start-up left out, those of a link module
// that could not be loaded, and the devices whose elements name them.
struct s_absent_links {
  std::wstring module;             // the group's module as the file names it
  std::vector<std::wstring> links; // their ids, in file order
  std::vector<std::wstring> users; // devices naming one of them, in file order
};

// A link of the configuration that start-up left out: its module cannot
// read one of its parameters.
struct s_refused_link {
  std::wstring id;
  std::wstring kind;  // the module's name for its links ("LAN")
  std::wstring param; // "key:value" as the file has it
};

// A link start-up left out because another one already receives what it
// would (two transceivers configured at one address), with the devices that
// name each.
struct s_doubled_link {
  std::wstring id;
  std::vector<std::wstring> users;
  std::wstring taken_by;
  std::vector<std::wstring> taker_users;
  std::wstring receives; // as the links say it ("192.168.250.12 on port 40501")
};

// The configuration object: loads and saves the configuration file and drives
// the start-up of languages, theme, profile store, devices and links from it.
// Used from one thread only.
class i_config : public i_ref {
public:
  // File names are relative to the base folder given at creation.
  virtual bool load_configuration(const wchar_t* file_name) = 0;
  virtual bool save_configuration(const wchar_t* file_name) = 0;

  virtual bool initialize_devices(s_devices::i_unitmaster* unitmaster) = 0;
  virtual bool initialize_io(s_io::i_wirehub* wirehub) = 0;
  virtual bool initialize_languages(s_resources::i_lang_controller* languages) = 0;
  // Keeps a reference to the profile store until the configuration goes.
  virtual bool initialise_profile(i_profile* profile) = 0;
  virtual bool initialize_theme(s_resources::i_theme_mgr* themes) = 0;
  virtual bool apply_screen(i_window* window) = 0;

  // Valid while the object lives.
  virtual const wchar_t* get_userdata_path() = 0;
  virtual bool get_try_fbo() = 0;
  virtual bool get_change_syscolors() = 0;
  // What initialize_devices left out, for the operator to be told.
  virtual std::vector<s_absent_devices> get_absent_devices() { return {}; }
  // What initialize_io left out: links of a module that did not load, and
  // links whose module cannot read one of their parameters.
  virtual std::vector<s_absent_links> get_absent_links() { return {}; }
  virtual std::vector<s_refused_link> get_refused_links() { return {}; }
  virtual std::vector<s_doubled_link> get_doubled_links() { return {}; }
};

// A new configuration with the defaults and reference count 1; null only when
// memory runs out. The base folder ends with a separator.
KVR_EXPORT i_config* create_configuration(const wchar_t* base_folder);

} // namespace s_core
