#pragma once
#include <map>
#include <set>
#include <string>

#include "config/config_enum.h"
#include "config/s_config_data.h"
#include "shared/export.h"
#include "shared/i_config.h"

namespace s_core::s_devices {
class i_unitmaster;
}
namespace s_core::s_io {
class i_link_enumerator;
class i_wirehub;
} // namespace s_core::s_io

namespace s_core {

// The configuration object. The walks over the configured groups go through
// the four callbacks, which the configuration utility's object overrides.
class KVR_EXPORT s_config : public i_config,
                            public i_enum_links_group<s_io::i_wirehub*>,
                            public i_enum_links<s_io::i_link_enumerator*, s_io::i_wirehub*>,
                            public i_enum_devices_group<s_devices::i_unitmaster*>,
                            public i_enum_device<s_devices::i_unitmaster*, const wchar_t*> {
public:
  explicit s_config(const wchar_t* base_folder);
  ~s_config() override;

  bool load_configuration(const wchar_t* file_name) override;
  bool save_configuration(const wchar_t* file_name) override;
  bool initialize_devices(s_devices::i_unitmaster* unitmaster) override;
  bool initialize_io(s_io::i_wirehub* wirehub) override;
  bool initialize_languages(s_resources::i_lang_controller* languages) override;
  bool initialise_profile(i_profile* profile) override;
  bool initialize_theme(s_resources::i_theme_mgr* themes) override;
  bool apply_screen(i_window* window) override;
  const wchar_t* get_userdata_path() override { return m_data.userdata_path.c_str(); }
  bool get_try_fbo() override { return m_data.try_fbo; }
  bool get_change_syscolors() override { return m_data.change_syscolors; }
  std::vector<s_absent_devices> get_absent_devices() override { return m_absent; }
  std::vector<s_absent_links> get_absent_links() override { return m_absent_links; }
  std::vector<s_refused_link> get_refused_links() override { return m_refused_links; }
  std::vector<s_doubled_link> get_doubled_links() override { return m_doubled_links; }

  // Loads the group's module and walks its links / devices; a link module
  // that cannot be loaded leaves its links out (said in the absent list).
  void on_links_group(const s_links_group& group, s_io::i_wirehub* wirehub) override;
  // A link whose module cannot read one of its parameters is taken out
  // again (said in the refused list).
  void on_link(const s_link_entry& entry, s_io::i_link_enumerator* enumerator,
               s_io::i_wirehub* wirehub) override;
  void on_devices_group(const s_device_group& group, s_devices::i_unitmaster* unitmaster) override;
  // `module` is the group's module path as written in the file. A device
  // whose id an earlier device holds is left out (said in the absent list).
  void on_device(const s_device_entry& entry, s_devices::i_unitmaster* unitmaster,
                 const wchar_t* module) override;

  s_config_data& data() { return m_data; }
  // Writes `data` in the place of the file as save_configuration writes the
  // object's own (save_error() tells a failure).
  bool save_data(s_config_data& data, const wchar_t* file_name);
  // Why the last save could not write the file ("write: No space left on
  // device"); empty after a save that wrote it, or one that failed before.
  const std::wstring& save_error() const { return m_save_error; }
  const std::wstring& base_folder() const { return m_base; }

protected:
  // Resolves a module path of the file under the base folder's `folder`.
  // Absolute paths and ".." are refused with an ERROR line.
  bool module_path(const std::wstring& module, const wchar_t* folder, std::wstring& out) const;
  // The devices whose configuration names the link.
  std::vector<std::wstring> users_of(const std::wstring& link) const;

  // What device start-up left out, and the ids of the devices it started
  // (initialize_devices starts both anew).
  std::vector<s_absent_devices> m_absent;
  std::set<std::wstring> m_device_ids;
  // What link start-up left out (initialize_io starts it anew).
  std::vector<s_absent_links> m_absent_links;
  std::vector<s_refused_link> m_refused_links;
  std::vector<s_doubled_link> m_doubled_links;
  // What each link kept receives (i_link::receive_key), and its id.
  std::map<std::wstring, std::wstring> m_received_by;

private:
  s_config_data m_data;
  std::wstring m_base;
  std::wstring m_save_error;
  i_profile* m_profile = nullptr;
};

} // namespace s_core
