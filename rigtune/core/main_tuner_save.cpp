// Writing the configuration file from the core's lists and records.
#include <sys/stat.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "config/s_config_file.h"
#include "config/xml_text.h"
#include "links/ipwire/lan_ports.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/wformat.h"
#include "rigtune/core/config_losses.h"
#include "rigtune/core/default_records.h"
#include "rigtune/core/module_tables.h"
#include "rigtune/core/s_main_tuner.h"
#include "shared/i_link.h"
#include "shared/s_logger.h"

namespace s_core::s_rigtune {
using namespace s_logger;
namespace {

// A configuration larger than this is no configuration; it is not copied.
constexpr uint64_t max_backup_size = 64u << 20;

// Groups of modules the utility does not edit, with their places in the file.
template <class G> struct s_kept {
  size_t index;
  G group;
};

template <class G, class F> std::vector<s_kept<G>> kept_groups(const std::vector<G>& groups, F known) {
  std::vector<s_kept<G>> kept;
  for (size_t i = 0; i < groups.size(); ++i)
    if (!known(groups[i].module))
      kept.push_back({i, groups[i]});
  return kept;
}

// Back to the places they had, as far as the rebuilt list reaches.
template <class G> void restore(std::vector<G>& groups, const std::vector<s_kept<G>>& kept) {
  for (const s_kept<G>& k : kept)
    groups.insert(groups.begin() + std::min(k.index, groups.size()), k.group);
}

// Every "link" element's id in a device element: the links it uses.
void collect_link_ids(const s_config_node& node, std::set<std::wstring>& ids) {
  for (const s_config_node& child : node.children) {
    if (child.name == L"link" && !child.get_prop(L"id").empty())
      ids.insert(child.get_prop(L"id"));
    collect_link_ids(child, ids);
  }
}

} // namespace

bool s_main_tuner::keep_file_aside(std::wstring& failure) {
  const std::wstring path = m_config->module_file(m_file_name);
  const std::wstring backup = path + L".bak";
  struct stat st {};
  // Gone meanwhile: there is nothing left to keep.
  if (::stat(s_platform::native_path(path).c_str(), &st) != 0 && errno == ENOENT)
    return true;
  std::vector<uint8_t> bytes;
  std::wstring error;
  const bool copied =
      s_platform::read_file(path, max_backup_size, bytes, error) == s_platform::e_read_file::ok &&
      s_platform::replace_file(backup, bytes.data(), bytes.size(), st.st_mode & 07777, false, error);
  if (!copied) {
    log_f(L"Cannot copy the unreadable configuration to '%s': '%s'", L"", 0, ERROR, backup.c_str(),
          error.c_str());
    failure =
        s_platform::format_wide(2048,
                                L"The configuration file '%s' that could not be read cannot be copied to "
                                L"'%s'.\nThe configuration is not saved. For additional info see log file.",
                                path.c_str(), backup.c_str());
    return false;
  }
  log_f(L"Unreadable configuration copied to '%s'", L"", 0, INFO, backup.c_str());
  return true;
}

// Why a file cannot be written into the program folder, as the user reads
// it: a read-only installation is told as such, whether or not the log can
// take the details. Empty when the folder itself takes files.
std::wstring s_main_tuner::folder_refusal() {
  const std::wstring folder = m_config->module_file(L".");
  if (::access(s_platform::native_path(folder).c_str(), W_OK) == 0)
    return {};
  return L" (the folder cannot be written: " + s_platform::from_utf8(std::strerror(errno)) + L")";
}

// A file this account may not write is not replaced by one written beside
// it: a read-only configuration is the installer's choice, told as such.
// The mode decides before the account does: root passes every access
// check, and an installer who took the write bits away meant it for root
// too.
std::wstring s_main_tuner::file_refusal() {
  const std::string path = s_platform::native_path(m_config->module_file(m_file_name));
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0)
    return s_platform::format_wide(128, L" (the file cannot be written: it is read-only, mode %04o)",
                                   unsigned(st.st_mode & 07777));
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT)
    return {};
  return L" (the file cannot be written: " + s_platform::from_utf8(std::strerror(errno)) + L")";
}

namespace {

const s_links_group* lan_group(const s_config_data& data) {
  const s_links_group* lan = nullptr;
  for (const s_links_group& group : data.links_groups)
    if (group.module == link_module_path(L"LAN"))
      lan = &group;
  return lan;
}

} // namespace

std::wstring s_main_tuner::sharing_port_refusal(const s_config_data& data) const {
  const s_links_group* lan = lan_group(data);
  if (!m_ridivi.enabled || !lan)
    return {};
  // The sharing device takes its group's datagrams on the group port (UDP)
  // and its stations on the server port (TCP); a LAN port listening on one
  // of them would leave the display program unable to open one of the two.
  for (const s_link_entry& link : lan->links) {
    const auto place = s_io::lan_receive_place(link);
    if (!place || int64_t(place->port) != (place->tcp ? m_ridivi.server_port : m_ridivi.group_port))
      continue;
    return s_platform::format_wide(
        1024,
        L"Cannot save the configuration: the network sharing's %s port %d is also the %S port the LAN port "
        L"'%s' listens on, and the display program could open only one of the two.\nGive one of them another "
        L"port.",
        place->tcp ? L"server" : L"group", int(place->port), place->tcp ? "TCP" : "UDP", link.id.c_str());
  }
  return {};
}

std::wstring s_main_tuner::shared_receive_refusal(const s_config_data& data) {
  const s_links_group* lan = lan_group(data);
  if (!lan)
    return {};
  std::map<s_io::s_lan_receive_place, std::wstring> taken;
  for (const s_link_entry& link : lan->links) {
    const auto place = s_io::lan_receive_place(link);
    if (!place)
      continue;
    const auto [held, first] = taken.emplace(*place, link.id);
    if (first)
      continue;
    const uint32_t f = place->filter;
    const std::wstring sender = f == 0 ? std::wstring(L"any sender")
                                       : s_platform::format_wide(32, L"%u.%u.%u.%u", f & 0xFF, f >> 8 & 0xFF,
                                                                 f >> 16 & 0xFF, f >> 24);
    return s_platform::format_wide(
        1024,
        L"Cannot save the configuration: the LAN ports '%s' and '%s' would both take %S datagrams on port %d "
        L"from %s, and one of them would receive nothing.\nGive one of them another address or port.",
        held->second.c_str(), link.id.c_str(), place->tcp ? "TCP" : "UDP", int(place->port), sender.c_str());
  }
  return {};
}

std::wstring s_main_tuner::write_refusal() {
  std::wstring reason = folder_refusal();
  if (reason.empty())
    reason = file_refusal();
  if (reason.empty() && !m_config->save_error().empty())
    reason = L" (" + m_config->save_error() + L")";
  return reason;
}

void s_main_tuner::remember_file() {
  std::vector<uint8_t> bytes;
  std::wstring error;
  if (s_platform::read_file(m_config->module_file(m_file_name), max_backup_size, bytes, error) ==
      s_platform::e_read_file::ok)
    m_file_seen = std::move(bytes);
  else
    m_file_seen.reset();
}

bool s_main_tuner::may_write_over_file() {
  const std::wstring path = m_config->module_file(m_file_name);
  std::vector<uint8_t> bytes;
  std::wstring error;
  // Only a file that is there to read can hold an edit a write would lose;
  // one that cannot be read is the write's to say.
  if (s_platform::read_file(path, max_backup_size, bytes, error) != s_platform::e_read_file::ok ||
      m_file_seen == bytes)
    return true;
  const bool over =
      m_messages && m_messages->ask(s_platform::format_wide(2048,
                                                            L"The configuration file '%s' was "
                                                            L"changed since the utility last read "
                                                            L"or saved it (by hand, or by another "
                                                            L"program).\nSave over those "
                                                            L"changes?",
                                                            path.c_str()),
                                    L"Configuration changed");
  log_f(over ? L"Configuration '%s' changed since it was read or saved: written over, as asked"
             : L"Configuration '%s' changed since it was read or saved: left as it is, as asked",
        L"", 0, WARNING, path.c_str());
  return over;
}

bool s_main_tuner::save_configuration() {
  if (!m_config)
    return false;
  // A hand edit the installer keeps, or a port they will give a device
  // first, is no failure to tell.
  if (!may_leave_ports_out() || !may_write_over_file())
    return false;
  std::wstring failure;
  {
    t_lock lock(m_lock);
    s_config_data composed = m_config->data();
    compose_locked(composed);
    failure = shared_receive_refusal(composed);
    if (failure.empty())
      failure = sharing_port_refusal(composed);
    const bool kept = failure.empty() && (!m_keep_before_save || keep_file_aside(failure));
    if (kept && !write_file_locked())
      failure = s_platform::format_wide(2048,
                                        L"Cannot save the configuration to '%s'%s.\nThe file was left as it "
                                        L"was. For additional info see log file.",
                                        m_config->module_file(m_file_name).c_str(), write_refusal().c_str());
    if (failure.empty())
      m_keep_before_save = false;
  }
  // Shown without the lock: replies go on being merged meanwhile.
  if (failure.empty()) {
    remember_file();
    remember_saved();
    m_file_differs = false;
    // The sheet's records hold every move: the file has them now.
    m_unwritten.clear();
    return true;
  }
  show_error(failure);
  return false;
}

bool s_main_tuner::write_file_locked() {
  if (!file_refusal().empty())
    return false;
  compose_locked(m_config->data());
  return m_config->save_configuration(m_file_name.c_str());
}

void s_main_tuner::compose_locked(s_config_data& data) {
  const auto add_device = [&data](const std::wstring& module, const s_device_entry& entry) {
    s_device_group* group = data.find_device_group(module);
    (group ? *group : data.add_device_group(module)).devices.push_back(entry);
  };
  const auto kept_devices = kept_groups(data.device_groups, is_known_device_module);
  const auto kept_links = kept_groups(data.links_groups, is_known_link_module);

  // A port goes into the file when a saved device uses it: by its user, or
  // because the device's element names it.
  std::set<std::wstring> users, used_links;
  for (const auto& group : kept_devices)
    for (const s_device_entry& device : group.group.devices)
      collect_link_ids(device.node, used_links);

  data.clear_device_groups();
  s_device_entry entry;
  for (const auto& record : m_transceivers) {
    if (record->installed != state_installed)
      continue;
    s_config_tuner::write_sounder_device(entry, record->config, record->entry);
    add_device(record->entry.module_path, entry);
    users.insert(record->config.source_id);
    used_links.insert(record->entry.link_id);
  }
  for (const auto& record : m_nmea_devices) {
    s_config_tuner::write_nmea_device(*record, entry);
    add_device(record->module_path, entry);
    users.insert(record->device_id);
    used_links.insert(record->link_id);
  }
  for (const s_device_record* record : {&m_player, &m_recorder, &m_time}) {
    write_device_record(*record, entry);
    add_device(record->module_path, entry);
  }
  if (m_ridivi.enabled) {
    write_ridivi_record(m_ridivi, entry);
    add_device(m_ridivi.module_path, entry);
  }
  if (m_kosval.enabled) {
    write_kosval_record(m_kosval, entry);
    add_device(m_kosval.module_path, entry);
    users.insert(m_kosval.device_id);
    used_links.insert(m_kosval.external_link_id);
    used_links.insert(m_kosval.builtin_link_id);
  }
  write_device_record(m_converter, entry);
  add_device(m_converter.module_path, entry);
  restore(data.device_groups, kept_devices);

  // A link goes into the file once: ports of kinds the utility does not edit
  // stay in their own groups, and a port listed twice is written once.
  std::set<std::wstring> written_links;
  for (const auto& group : kept_links)
    for (const s_link_entry& link : group.group.links)
      written_links.insert(link.id);
  data.clear_links_groups();
  for (auto& port : m_ports) {
    const s_link_entry* link = port->link ? port->link->get_entry() : nullptr;
    port->used = link && ((!port->user.empty() && users.count(port->user)) || used_links.count(link->id));
    const std::wstring module = link_module_path(port->type_name);
    if (!port->used || module.empty() || !written_links.insert(link->id).second)
      continue;
    s_links_group* group = data.find_links_group(module);
    (group ? *group : data.add_links_group(module)).links.push_back(*link);
  }
  restore(data.links_groups, kept_links);
}

std::string s_main_tuner::text_of(s_config_data& data) {
  const s_xml::s_xml_library library;
  std::string text;
  std::wstring error;
  if (!library.ok() || write_configuration(data, text, error) != e_write_error::none)
    return {};
  return text;
}

std::string s_main_tuner::composed_text(s_config_data* made, std::vector<s_left_out>* left_out) {
  s_config_data composed;
  {
    t_lock lock(m_lock);
    composed = m_config->data();
    compose_locked(composed);
    // Ports of devices the file leaves out (an uninstalled transceiver, a
    // disabled bridge system) go with them; a port no device claims is the
    // installer's own.
    for (const auto& port : m_ports)
      if (left_out && !port->used && (port->user.empty() || port->user == L"FREE") && port->link &&
          port->link->get_entry())
        left_out->push_back({port->type_name, *port->link->get_entry()});
  }
  std::string text = text_of(composed);
  if (made)
    *made = std::move(composed);
  return text;
}

void s_main_tuner::remember_saved() {
  m_saved_left_out.clear();
  m_saved_text = composed_text(&m_saved_data, &m_saved_left_out);
}

std::vector<s_main_tuner::s_left_out> s_main_tuner::newly_left_out() {
  std::vector<s_left_out> left_out;
  composed_text(nullptr, &left_out);
  std::erase_if(left_out, [this](const s_left_out& port) {
    return std::find(m_saved_left_out.begin(), m_saved_left_out.end(), port) != m_saved_left_out.end();
  });
  return left_out;
}

bool s_main_tuner::differs_from_saved() {
  // A port no device uses yet is not in the text a save writes, but it is
  // work the installer did.
  return m_config && (m_file_differs || composed_text() != m_saved_text || !newly_left_out().empty());
}

bool s_main_tuner::may_leave_ports_out() {
  const std::vector<s_left_out> ports = newly_left_out();
  if (ports.empty())
    return true;
  std::wstring names;
  for (const s_left_out& port : ports)
    names += (names.empty() ? L"the " : L", the ") + port.type_name + L" port '" + port.entry.id + L"'";
  const bool go_on =
      !m_messages ||
      m_messages->ask(s_platform::format_wide(
                          2048,
                          L"No device uses %s: a port no device uses is not kept in the configuration.\nSave "
                          L"without %s? (No keeps the sheet open: give %s to a device on the Sensors page, "
                          L"then save.)",
                          names.c_str(), ports.size() > 1 ? L"them" : L"it",
                          ports.size() > 1 ? L"them" : L"it"),
                      L"Port used by no device");
  log_f(go_on ? L"Ports no device uses left out of the saved configuration: %s"
              : L"Save stopped: no device uses %s, and the installer keeps the sheet open to give it one",
        L"", 0, WARNING, names.c_str());
  return go_on;
}

std::vector<std::wstring> s_main_tuner::what_a_save_loses() {
  const std::wstring path = m_config->module_file(m_file_name);
  std::vector<uint8_t> bytes;
  std::wstring error;
  s_config_node read, written;
  const s_xml::s_xml_library library;
  if (!library.ok() ||
      s_platform::read_file(path, max_backup_size, bytes, error) != s_platform::e_read_file::ok)
    return {};
  const std::string text = composed_text();
  if (text.empty())
    return {};
  if (!parse_element_tree(bytes, read, error) ||
      !parse_element_tree(std::vector<uint8_t>(text.begin(), text.end()), written, error))
    return {};
  return what_save_loses(read, written);
}

} // namespace s_core::s_rigtune
