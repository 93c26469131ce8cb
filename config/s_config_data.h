#pragma once
#include <string>
#include <vector>

#include "config/config_enum.h"
#include "shared/config_records.h"
#include "shared/export.h"

namespace s_core {

struct s_links_group {
  std::wstring module;
  std::vector<s_link_entry> links;

  template <class T, class U> void enum_links(i_enum_links<T, U>* callback, T first, U second) const {
    for (const auto& entry : links)
      callback->on_link(entry, first, second);
  }

  bool operator==(const s_links_group&) const = default;
};

struct s_device_group {
  std::wstring module;
  std::vector<s_device_entry> devices;

  template <class T, class U> void enum_devices(i_enum_device<T, U>* callback, T first, U second) const {
    for (const auto& entry : devices)
      callback->on_device(entry, first, second);
  }

  bool operator==(const s_device_group&) const = default;
};

// The content of a configuration file. Module paths are kept as written,
// relative to the base folder.
struct KVR_EXPORT s_config_data {
  std::wstring language_module;
  std::wstring userdata_path;
  std::wstring theme_module;
  bool fullscreen = true;
  bool fixedscreen = true;
  bool try_fbo = false;
  bool change_syscolors = true;
  std::vector<s_links_group> links_groups;
  std::vector<s_device_group> device_groups;

  bool operator==(const s_config_data&) const = default;

  void clear_links_groups() { links_groups.clear(); }
  void clear_device_groups() { device_groups.clear(); }

  // The first group of a module, null when there is none.
  s_links_group* find_links_group(const std::wstring& module);
  s_device_group* find_device_group(const std::wstring& module);

  // Appends a new group, even when the module already has one.
  s_links_group& add_links_group(const std::wstring& module);
  s_device_group& add_device_group(const std::wstring& module);

  // Appends an entry to the first group of the module; false when there is none.
  bool add_link(const std::wstring& module, const s_link_entry& entry);
  bool add_device(const std::wstring& module, const s_device_entry& entry);

  // Removes the first device group of the module; false when there is none.
  bool remove_device_group(const std::wstring& module);

  template <class T> void enum_links_groups(i_enum_links_group<T>* callback, T target) const {
    for (const auto& group : links_groups)
      callback->on_links_group(group, target);
  }
  template <class T> void enum_device_groups(i_enum_devices_group<T>* callback, T target) const {
    for (const auto& group : device_groups)
      callback->on_devices_group(group, target);
  }
};

} // namespace s_core
