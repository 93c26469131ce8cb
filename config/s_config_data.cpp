/*
 * Looks up, extends and removes the module groups of the configuration's two group lists by linear
 * search in list order. Every lookup by module resolves to the first group with that module, so
 * later duplicates are reached only by walking the vectors.
 */
#include "config/s_config_data.h"

#include <algorithm>

namespace s_core {
namespace {

// Returns a pointer into `groups`, which stays valid only until the vector next grows or erases.
template <class G> G* first_of(std::vector<G>& groups, const std::wstring& module) {
  const auto it = std::find_if(groups.begin(), groups.end(), [&](const G& g) { return g.module == module; });
  return it == groups.end() ? nullptr : &*it;
}

} // namespace

s_links_group* s_config_data::find_links_group(const std::wstring& module) {
  return first_of(links_groups, module);
}

s_device_group* s_config_data::find_device_group(const std::wstring& module) {
  return first_of(device_groups, module);
}

// Growing the vector can move every group, so any earlier group pointer or reference may dangle.
s_links_group& s_config_data::add_links_group(const std::wstring& module) {
  return links_groups.emplace_back(s_links_group{module, {}});
}

s_device_group& s_config_data::add_device_group(const std::wstring& module) {
  return device_groups.emplace_back(s_device_group{module, {}});
}

// A second group of the same module never receives entries through this.
bool s_config_data::add_link(const std::wstring& module, const s_link_entry& entry) {
  s_links_group* group = find_links_group(module);
  if (!group)
    return false;
  group->links.push_back(entry);
  return true;
}

bool s_config_data::add_device(const std::wstring& module, const s_device_entry& entry) {
  s_device_group* group = find_device_group(module);
  if (!group)
    return false;
  group->devices.push_back(entry);
  return true;
}

// Only the earliest match goes; removing every group of a module takes repeated calls until false.
bool s_config_data::remove_device_group(const std::wstring& module) {
  const auto it = std::find_if(device_groups.begin(), device_groups.end(),
                               [&](const s_device_group& g) { return g.module == module; });
  if (it == device_groups.end())
    return false;
  device_groups.erase(it);
  return true;
}

} // namespace s_core
