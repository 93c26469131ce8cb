/*
 * Holds two settings pages: network sharing and the bridge connection. The network page fills its
 * controls from m_record and checks the two port numbers and the group address on apply; stage
 * copies each valid field back and reports whether all of them were valid. The bridge page creates
 * two ports in the core when its box is ticked and removes them when it is cleared, so the core
 * changes at once, while its record changes only when staged.
 */
#include "rigtune/pages/network_pages.h"

#include "platform/wformat.h"
#include "platform/wxdialogs/data_exchange.h"
#include "rigtune/core/link_params.h"
#include "rigtune/core/module_tables.h"
#include "rigtune/core/s_main_tuner.h"

namespace s_core::s_rigtune {
namespace {

t_octets parse_address(const std::wstring& text) {
  t_octets octets{};
  size_t at = 0;
  for (uint8_t& octet : octets) {
    const size_t dot = text.find(L'.', at);
    const std::optional<int64_t> value =
        parse_integer(text.substr(at, dot == std::wstring::npos ? dot : dot - at));
    octet = value && *value >= 0 && *value <= 255 ? uint8_t(*value) : 0;
    if (dot == std::wstring::npos)
      break;
    at = dot + 1;
  }
  return octets;
}

// The stations' group: a multicast address.
bool multicast(const t_octets& address) {
  return address[0] >= 225 && address[0] <= 239;
}

// The mailslot ports of the bridge connection.
struct s_bridge_port {
  const wchar_t* read;
  const wchar_t* write;
};
// The read name becomes the port, and connect puts the write name into the "tx" parameter.
constexpr s_bridge_port main_port{L"kvrrxsdfull", L"kosvalrxsdfull"};
constexpr s_bridge_port plugin_port{L"kvrrxsdcomp", L"kosvalrxsdcomp"};

} // namespace

// Network sharing.

void s_network_page::fill() {
  view().set_checked(id_enabled, m_record.enabled);
  view().set_checked(id_backup, m_record.server);
  view().set_checked(id_forced, m_record.forced_start);
  view().set_text(id_remote_port, std::to_wstring(m_record.server_port));
  view().set_text(id_group_port, std::to_wstring(m_record.group_port));
  view().set_address(id_group_address, parse_address(m_record.group_address));
  // The settings controls follow the enabled box, both here and when the box is clicked.
  enable_settings(m_record.enabled);
}

void s_network_page::enable_settings(bool on) {
  for (int id : {id_backup, id_forced, id_group_address, id_remote_port, id_group_port})
    view().enable(id, on);
}

void s_network_page::on_command(int id) {
  switch (id) {
  case id_enabled:
    enable_settings(view().checked(id_enabled));
    changed();
    break;
  case id_backup:
  case id_forced:
  case id_remote_port:
  case id_group_address:
  case id_group_port: changed(); break;
  default: break;
  }
}

bool s_network_page::apply() {
  if (!is_open())
    return true;
  // port_taken is true when the field holds a number from min_port to max_port; otherwise it has
  // already shown the error and focused the field.
  if (!port_taken(id_remote_port, L"Remote settings") ||
      !port_taken(id_group_port, L"Data listeners settings"))
    return false;
  const std::optional<t_octets> typed = exchange_address(view(), id_group_address);
  if (!typed)
    return false;
  if (!multicast(*typed)) {
    view().message(L"Multicast IP adress must be in range: '225.0.0.0 - 239.255.255.255'", caption_error,
                   e_icon::error);
    t_octets address = *typed;
    address[0] = 225;
    view().set_address(id_group_address, address);
    view().focus(id_group_address);
    return false;
  }
  return stage();
}

bool s_network_page::port_taken(int id, const wchar_t* group) {
  const std::optional<int64_t> value = parse_integer(view().text(id));
  if (value && *value >= min_port && *value <= max_port)
    return true;
  // The field, what it holds and the range, as the LAN port's dialog says it.
  view().message(s_platform::format_wide(256,
                                         L"%s, Port: '%s' is no port number here.\nPort number must be "
                                         L"between: %d - %d",
                                         group, view().text(id).c_str(), min_port, max_port),
                 caption_error, e_icon::error);
  view().focus(id);
  return false;
}

bool s_network_page::stage() {
  if (!is_open())
    return true;
  bool whole = true;
  // A port outside the range keeps its stored value and makes stage return false; the other fields
  // are still copied.
  const auto port = [&](int id, int64_t& stored) {
    const std::optional<int64_t> value = parse_integer(view().text(id));
    if (value && *value >= min_port && *value <= max_port)
      stored = *value;
    else
      whole = false;
  };
  port(id_remote_port, m_record.server_port);
  port(id_group_port, m_record.group_port);
  const std::optional<t_octets> address = view().address(id_group_address);
  // An address outside 225 to 239 likewise keeps the stored dotted text and clears whole.
  if (address && multicast(*address))
    m_record.group_address = dotted(*address);
  else
    whole = false;
  m_record.enabled = view().checked(id_enabled);
  m_record.server = view().checked(id_backup);
  m_record.forced_start = view().checked(id_forced);
  return whole;
}

// The bridge connection.

void s_merovax_page::fill() {
  view().set_checked(id_enabled, m_record.enabled);
  view().set_checked(id_nav_block, m_record.navblock);
  view().set_checked(id_trn_block, m_record.trnblock);
  view().set_text(id_main_port, m_record.external_link_id);
  view().set_text(id_plugin_port, m_record.builtin_link_id);
  enable_settings(m_record.enabled);
}

void s_merovax_page::enable_settings(bool on) {
  for (int id : {id_nav_block, id_trn_block, id_main_port, id_plugin_port})
    view().enable(id, on);
}

void s_merovax_page::on_command(int id) {
  switch (id) {
  case id_enabled:
    if (view().checked(id_enabled))
      connect();
    else
      disconnect();
    changed();
    break;
  case id_nav_block:
  case id_trn_block: changed(); break;
  default: break;
  }
}

void s_merovax_page::connect() {
  const auto make = [this](int id, const s_bridge_port& port) {
    // entry.id, empty here, is read back after create_port as the new port's id.
    s_link_entry entry{L"", port.read, std::wstring(L"tx:") + port.write + L";"};
    if (m_core.create_port(entry, link_module_path(L"MSL"))) {
      view().set_text(id, entry.id);
      m_core.set_port_user(entry.id, m_record.device_id);
    } else {
      // A port that could not be created shows free_id in its field.
      view().set_text(id, free_id);
    }
  };
  make(id_main_port, main_port);
  make(id_plugin_port, plugin_port);
  enable_settings(true);
}

void s_merovax_page::disconnect() {
  // The fields name the ports to remove, so they must still hold the ids that connect wrote.
  m_core.remove_port(view().text(id_main_port));
  m_core.remove_port(view().text(id_plugin_port));
  enable_settings(false);
}

bool s_merovax_page::apply() {
  return stage();
}

bool s_merovax_page::stage() {
  // A page that was never opened leaves the record unchanged.
  if (!is_open())
    return true;
  m_record.enabled = view().checked(id_enabled);
  m_record.navblock = view().checked(id_nav_block);
  m_record.trnblock = view().checked(id_trn_block);
  m_record.external_link_id = view().text(id_main_port);
  m_record.builtin_link_id = view().text(id_plugin_port);
  return true;
}

} // namespace s_core::s_rigtune
