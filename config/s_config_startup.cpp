// The start-up operations: the configuration drives the language pack, the
// theme, the profile store, the window and the device and link controllers.
#include <algorithm>
#include <exception>

#include "config/s_config.h"
#include "platform/paths.h"
#include "shared/i_lang_controller.h"
#include "shared/i_link.h"
#include "shared/i_link_enumerator.h"
#include "shared/i_profile.h"
#include "shared/i_theme_mgr.h"
#include "shared/i_unitmaster.h"
#include "shared/i_window.h"
#include "shared/i_wirehub.h"
#include "shared/s_logger.h"

namespace s_core {

using namespace s_logger;

// Either fills `out` from the base folder, the module and the subfolder, or logs the refused
// module and returns false; callers then skip loading that module.
bool s_config::module_path(const std::wstring& module, const wchar_t* folder, std::wstring& out) const {
  if (s_platform::resolve_under(m_base, module, folder, out))
    return true;
  log_f(L"Module path refused: '%s'", L"", 0, ERROR, module.c_str());
  return false;
}

bool s_config::initialize_devices(s_devices::i_unitmaster* unitmaster) {
  // A module whose factory breaks its contract makes the device controller
  // throw; start-up reports that as a failure instead of ending the process.
  m_absent.clear();
  // Both records are emptied first, so a second start-up reports only its own absent devices and
  // duplicate ids; m_device_ids spans every group, so an id must be unique across modules.
  m_device_ids.clear();
  try {
    // Calls back on_devices_group for each group, which walks on_device for the devices of a
    // module that loaded.
    m_data.enum_device_groups<s_devices::i_unitmaster*>(this, unitmaster);
  } catch (const std::exception& e) {
    log_f(L"Device start-up stopped: '%S'", L"", 0, FATAL, e.what());
    return false;
  }
  return true;
}

bool s_config::initialize_io(s_io::i_wirehub* wirehub) {
  m_absent_links.clear();
  m_refused_links.clear();
  m_doubled_links.clear();
  m_received_by.clear();
  m_data.enum_links_groups<s_io::i_wirehub*>(this, wirehub);
  // Links that fail do not fail start-up; they only land in the absent, refused and doubled
  // records, so this always returns true.
  return true;
}

bool s_config::initialize_languages(s_resources::i_lang_controller* languages) {
  std::wstring path;
  return module_path(m_data.language_module, L"language", path) && languages->load(path.c_str());
}

bool s_config::initialise_profile(i_profile* profile) {
  // The new profile gets its reference before the old one is released, so passing the profile
  // already held never drops its last reference; null just releases the current one.
  if (profile)
    profile->add_ref();
  safe_release(m_profile);
  m_profile = profile;
  return true;
}

bool s_config::initialize_theme(s_resources::i_theme_mgr* themes) {
  std::wstring path;
  return module_path(m_data.theme_module, L"themes", path) && themes->load_theme(path.c_str());
}

bool s_config::apply_screen(i_window* window) {
  // The embedded display has no window of its own.
  if (window)
    window->set_screen_mode(m_data.fullscreen, m_data.fixedscreen);
  return true;
}

namespace {

// Whether the element, or one inside it, names one of the links.
bool names_a_link(const s_config_node& node, const std::vector<std::wstring>& links) {
  for (const s_config_node& child : node.children) {
    // Only descendants are searched, not `node` itself; a `link` element matches by its `id`
    // attribute at any depth.
    if (child.name == L"link" && std::find(links.begin(), links.end(), child.get_prop(L"id")) != links.end())
      return true;
    if (names_a_link(child, links))
      return true;
  }
  return false;
}

} // namespace

std::vector<std::wstring> s_config::users_of(const std::wstring& link) const {
  std::vector<std::wstring> users;
  for (const s_device_group& devices : m_data.device_groups)
    for (const s_device_entry& device : devices.devices)
      if (names_a_link(device.node, {link}))
        users.push_back(device.id);
  return users;
}

void s_config::on_links_group(const s_links_group& group, s_io::i_wirehub* wirehub) {
  std::wstring path;
  if (!module_path(group.module, L"links", path) || !wirehub->load_module(path.c_str())) {
    // A group whose module is refused or fails to load makes every one of its links absent,
    // together with each device whose settings name any of them.
    s_absent_links absent{group.module, {}, {}};
    for (const s_link_entry& link : group.links)
      absent.links.push_back(link.id);
    for (const s_device_group& devices : m_data.device_groups)
      for (const s_device_entry& device : devices.devices)
        if (names_a_link(device.node, absent.links))
          absent.users.push_back(device.id);
    log_f(L"Link module '%s' not loaded: %d link(s) of it absent", L"", 0, ERROR, group.module.c_str(),
          int(absent.links.size()));
    m_absent_links.push_back(std::move(absent));
    return;
  }
  s_io::i_link_enumerator* enumerator = wirehub->get_enumerator(path.c_str());
  if (!enumerator)
    return;
  group.enum_links<s_io::i_link_enumerator*, s_io::i_wirehub*>(this, enumerator, wirehub);
  enumerator->release();
}

void s_config::on_link(const s_link_entry& entry, s_io::i_link_enumerator* enumerator,
                       s_io::i_wirehub* wirehub) {
  if (!wirehub->add_link(enumerator, &entry))
    return;
  s_io::i_link* link = wirehub->get_link(entry.id.c_str());
  // An unreadable parameter is checked first, and the receive key is asked for only when the link
  // reports none; the link reference is released before any remove_link below.
  const std::wstring unreadable = link ? link->unreadable_param() : std::wstring();
  const std::wstring receives = link && unreadable.empty() ? link->receive_key() : std::wstring();
  safe_release(link);
  if (!receives.empty()) {
    // The first link to claim a receive key keeps it: if LINK1 and then LINK2 receive from the
    // same key, LINK2 is removed and recorded with the devices that use each of the two.
    const auto [kept, first] = m_received_by.try_emplace(receives, entry.id);
    if (first)
      return;
    wirehub->remove_link(entry.id.c_str());
    log_f(L"Link '%s' is not used: link '%s' already receives from %s", L"", 0, ERROR, entry.id.c_str(),
          kept->second.c_str(), receives.c_str());
    m_doubled_links.push_back({entry.id, users_of(entry.id), kept->second, users_of(kept->second), receives});
    return;
  }
  // A link with neither a receive key nor an unreadable parameter stays loaded without being
  // recorded.
  if (unreadable.empty())
    return;
  wirehub->remove_link(entry.id.c_str());
  const wchar_t* kind = enumerator->get_name();
  log_f(L"Link '%s' (%s) is not used: its parameter '%s' cannot be read", L"", 0, ERROR, entry.id.c_str(),
        kind ? kind : L"", unreadable.c_str());
  m_refused_links.push_back({entry.id, kind ? kind : L"", unreadable});
}

void s_config::on_devices_group(const s_device_group& group, s_devices::i_unitmaster* unitmaster) {
  std::wstring path;
  if (!module_path(group.module, L"devices", path) || !unitmaster->load_module(path.c_str())) {
    // false marks a whole module missing; on_device records a duplicate id with true.
    s_absent_devices absent{group.module, {}, false};
    for (const s_device_entry& device : group.devices)
      absent.devices.push_back(device.id);
    log_f(L"Device module '%s' not loaded: %d device(s) of it absent", L"", 0, ERROR, group.module.c_str(),
          int(absent.devices.size()));
    m_absent.push_back(std::move(absent));
    return;
  }
  group.enum_devices<s_devices::i_unitmaster*, const wchar_t*>(this, unitmaster, group.module.c_str());
}

void s_config::on_device(const s_device_entry& entry, s_devices::i_unitmaster* unitmaster,
                         const wchar_t* module) {
  std::wstring path;
  if (!module_path(module, L"devices", path))
    return;
  // The first device with an id wins across all groups; a later one with the same id is not
  // created and is recorded as absent.
  if (!m_device_ids.insert(entry.id).second) {
    log_f(L"Device id '%s' given twice: the device of '%s' is left out", L"", 0, ERROR, entry.id.c_str(),
          module);
    m_absent.push_back({module, {entry.id}, true});
    return;
  }
  unitmaster->create_device(path.c_str(), &entry);
}

} // namespace s_core
