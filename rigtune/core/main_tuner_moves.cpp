// A transceiver that answered a change of its address has moved, whatever
// becomes of the sheet: the file follows it at once, and only in that.
#include <algorithm>

#include "platform/wformat.h"
#include "rigtune/core/link_params.h"
#include "rigtune/core/module_tables.h"
#include "rigtune/core/s_main_tuner.h"
#include "shared/s_logger.h"

namespace s_core::s_rigtune {
using namespace s_logger;

bool s_main_tuner::move_in(s_config_data& data, const s_moved& moved) {
  s_device_group* sounders = data.find_device_group(device_module_path(type_sounder));
  if (!sounders)
    return false;
  for (s_device_entry& device : sounders->devices) {
    s_data::s_cfg_sounder_struct config;
    s_transceiver_entry transceiver;
    s_config_tuner::read_sounder_device(device, config, transceiver);
    if (config.serial_number != moved.serial_number)
      continue;
    // Its "info" as a save writes it from the moved record; the rest stays.
    for (s_config_node& info : device.node.children) {
      if (info.name != L"info")
        continue;
      for (s_config_prop& prop : info.props)
        for (size_t i = 0; i < moved.to.size(); ++i)
          if (prop.name == L"ip" + std::to_wstring(i + 1))
            prop.value = std::to_wstring(moved.to[i]);
    }
    for (s_links_group& group : data.links_groups)
      for (s_link_entry& link : group.links)
        if (link.id == transceiver.link_id)
          link = lan_link_moved(link, moved.to);
    return true;
  }
  return false;
}

std::wstring s_main_tuner::write_data(s_config_data& data) {
  t_lock lock(m_lock);
  std::wstring failure;
  if (m_keep_before_save && !keep_file_aside(failure))
    return L" (the file as it was cannot be kept aside)";
  if (!file_refusal().empty() || !m_config->save_data(data, m_file_name.c_str())) {
    const std::wstring reason = write_refusal();
    return reason.empty() ? L" (see the log)" : reason;
  }
  m_keep_before_save = false;
  return {};
}

namespace {

template <class M> std::wstring names_of(const std::vector<M>& moved) {
  std::wstring names;
  for (const auto& m : moved)
    names += (names.empty() ? L"" : L", ") + m.device_id + L" to " + dotted(m.to);
  return names;
}

} // namespace

std::wstring s_main_tuner::follow_moves() {
  std::vector<s_moved> moved;
  {
    t_lock lock(m_lock);
    moved.swap(m_moved);
  }
  if (moved.empty() || !m_config)
    return {};
  // The file takes those it could not take before along with the new ones,
  // a transceiver that moved again at its latest address.
  for (const s_moved& earlier : m_unwritten)
    if (std::none_of(moved.begin(), moved.end(),
                     [&earlier](const s_moved& m) { return m.serial_number == earlier.serial_number; }))
      moved.insert(moved.begin(), earlier);
  m_unwritten.clear();
  return write_moves(moved);
}

std::wstring s_main_tuner::write_moves(const std::vector<s_moved>& moved) {
  // The file as last saved (or read), and the moves of the transceivers it
  // holds; one it does not hold is saved with the rest of the sheet.
  s_config_data file = m_saved_data;
  std::vector<s_moved> followed;
  for (const s_moved& m : moved)
    if (move_in(file, m))
      followed.push_back(m);
  if (followed.empty())
    return {};
  const std::wstring names = names_of(followed);
  const std::wstring path = m_config->module_file(m_file_name);
  const std::wstring refused =
      may_write_over_file() ? write_data(file)
                            : L" (it was changed since the utility read or saved it, and is kept as it is)";
  if (refused.empty()) {
    remember_file();
    m_saved_data = file;
    m_saved_text = text_of(m_saved_data);
    m_file_differs = false; // written as a save writes it
    log_f(L"Configuration follows the transceivers that moved: %s", L"", 0, INFO, names.c_str());
    return {};
  }
  // Kept, to be written with the sheet or asked about when it ends.
  for (const s_moved& m : followed) {
    const auto same = [&m](const s_moved& u) { return u.serial_number == m.serial_number; };
    m_unwritten.erase(std::remove_if(m_unwritten.begin(), m_unwritten.end(), same), m_unwritten.end());
    m_unwritten.push_back(m);
  }
  log_f(L"Cannot save the configuration to '%s' after the transceivers moved (%s)%s", L"", 0, ERROR,
        path.c_str(), names.c_str(), refused.c_str());
  return s_platform::format_wide(
      2048,
      L"The transceivers moved (%s), but the configuration cannot be saved to '%s'%s.\nThe display program "
      L"looks for them at their old addresses until the configuration is saved. For additional info see log "
      L"file.",
      names.c_str(), path.c_str(), refused.c_str());
}

std::wstring s_main_tuner::unwritten_moves() const {
  return names_of(m_unwritten);
}

std::wstring s_main_tuner::write_unwritten_moves() {
  std::vector<s_moved> moved;
  moved.swap(m_unwritten);
  return moved.empty() || !m_config ? std::wstring() : write_moves(moved);
}

void s_main_tuner::drop_unwritten_moves() {
  if (m_unwritten.empty())
    return;
  log_f(L"The configuration keeps the old addresses of the transceivers that moved: %s", L"", 0, WARNING,
        unwritten_moves().c_str());
  m_unwritten.clear();
}

} // namespace s_core::s_rigtune
