/*
 * Dialogs that choose a port kind and then create or edit a COM, LAN, mailslot or virtual port.
 * make picks the subclass from the row's type. The shared open stores the view and calls the
 * subclass's fill. The shared on_ok asks the subclass's read_entry for an entry, then either
 * reconfigures the existing link under its own id or creates a new port through the kind's module
 * and gives it to the row's user. The LAN and COM dialogs remember what they showed, so an edit
 * rewrites only the settings the user changed or the link lacked, and the rest of the parameter
 * text stays as it was.
 */
#include "rigtune/pages/port_dialogs.h"

#include "links/ipwire/lan_params.h"
#include "platform/decimal_text.h"
#include "platform/mailslot.h"
#include "platform/wformat.h"
#include "platform/wxdialogs/data_exchange.h"
#include "rigtune/core/link_params.h"
#include "rigtune/core/module_tables.h"
#include "rigtune/core/s_main_tuner.h"
#include "shared/i_link.h"

namespace s_core::s_rigtune {
namespace {

// Offered in this order; the first, COM, is preselected.
const std::vector<std::wstring> port_kinds = {L"COM", L"LAN", L"MSL", L"VMP"};
// No LAN link carries TCP: only what a link can open is offered.
const std::vector<std::wstring> protocols = {L"udp"};

// A name shown in a list, paired with the code written to the link parameters for it.
struct s_coded {
  const wchar_t* name;
  int code;
};
const std::vector<std::wstring> baud_rates = {L"50",    L"75",    L"150",   L"300",   L"600",
                                              L"1200",  L"1800",  L"2400",  L"4800",  L"9600",
                                              L"19200", L"38400", L"57600", L"115200"};
const std::vector<std::wstring> data_bits = {L"7", L"8"};
// The codes are what the parameter text holds. They follow a different order from the list, so
// list index and code differ for Space and Mark.
const s_coded parities[] = {{L"None", 0}, {L"Odd", 1}, {L"Even", 2}, {L"Space", 4}, {L"Mark", 3}};
const s_coded stop_bits[] = {{L"1", 0}, {L"1.5", 1}, {L"2", 2}};

template <size_t N> std::vector<std::wstring> names(const s_coded (&table)[N]) {
  std::vector<std::wstring> out;
  for (const s_coded& entry : table)
    out.push_back(entry.name);
  return out;
}

// Matches against the code's decimal text: "4" finds Space at index 3. An unknown code gives -1.
template <size_t N> int index_of_code(const s_coded (&table)[N], const std::wstring& code) {
  for (size_t i = 0; i < N; ++i)
    if (std::to_wstring(table[i].code) == code)
      return int(i);
  return -1;
}

template <size_t N> int code_at(const s_coded (&table)[N], int index) {
  // An index out of range, such as -1 for no selection, gives the first entry's code.
  return index >= 0 && size_t(index) < N ? table[index].code : table[0].code;
}

int index_of(const std::vector<std::wstring>& items, const std::wstring& text) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == text)
      return int(i);
  return -1;
}

// Names put in a new mailslot port's fields, and also shown in place of a stored name that is
// unusable.
const wchar_t default_read_name[] = L"Rx_name";
const wchar_t default_write_name[] = L"Tx_name";

// A name the mailslot link can use: no Windows slot path, and only the
// characters a slot name may have.
bool mailslot_name_usable(const std::wstring& name) {
  // Empty names and full slot paths are refused before the platform's own name check.
  return !name.empty() && name.find(L"\\mailslot\\") == std::wstring::npos &&
         s_platform::mailslot_name_valid(name);
}

} // namespace

// Choosing the kind.

void s_choose_port_dialog::open(i_dialog_view& view) {
  m_view = &view;
  view.set_items(id_kind, port_kinds);
  view.select(id_kind, 0);
}

bool s_choose_port_dialog::on_ok() {
  // The kind is the selected list text, one of port_kinds, which make later dispatches on.
  m_kind = m_view->text(id_kind);
  return true;
}

// What every properties dialog shares.

std::unique_ptr<s_port_dialog> s_port_dialog::make(s_main_tuner& core, const s_port_row& row) {
  // An unknown type gives null, so no dialog is made for it.
  if (row.type == L"LAN")
    return std::make_unique<s_lan_port_dialog>(core, row);
  if (row.type == L"COM")
    return std::make_unique<s_com_port_dialog>(core, row);
  if (row.type == L"MSL")
    return std::make_unique<s_msl_port_dialog>(core, row);
  if (row.type == L"VMP")
    return std::make_unique<s_vmp_port_dialog>(core, row);
  return nullptr;
}

void s_port_dialog::open(i_dialog_view& view) {
  m_view = &view;
  fill();
}

bool s_port_dialog::on_ok() {
  s_link_entry entry;
  if (!read_entry(entry))
    return false;
  // An existing link keeps its id, and only its entry is reconfigured.
  if (has_link()) {
    entry.id = m_row.link_id;
    m_core.configure_port(entry);
    return true;
  }
  // A new port is created by the module for its type; on failure the dialog stays open.
  if (!m_core.create_port(entry, link_module_path(m_row.type))) {
    view().message(L"Cannot create port.\nFor additional info see log file.", caption_error, e_icon::error);
    return false;
  }
  // Only a newly created port is handed to the row's user here.
  m_core.set_port_user(entry.id, m_row.user);
  return true;
}

// LAN.

void s_lan_port_dialog::fill() {
  view().set_items(id_protocol, protocols);
  view().select(id_protocol, 0);
  view().set_address(id_address, {127, 0, 0, 1});
  view().set_text(id_port, L"46578");
  if (has_link()) {
    std::wstring value;
    // What the file holds is shown, also a protocol no link opens: OK
    // refuses it until udp is chosen.
    if (find_link_param(m_row.param, L"proto", value) && index_of(protocols, value) < 0) {
      std::vector<std::wstring> items = protocols;
      items.push_back(value);
      view().set_items(id_protocol, items);
      // Index protocols.size() is the appended value, placed just after the offered ones.
      view().select(id_protocol, int(protocols.size()));
    }
    if (find_link_param(m_row.param, L"port_listen", value))
      view().set_text(id_port, value);
    // The address comes from the link's port field, decoded into octets.
    view().set_address(id_address, lan_port_octets(m_row.port));
  }
  // What was shown is kept so that lan_changes can tell what the user changed. An unreadable
  // address is stored as zero octets.
  m_shown = {view().address(id_address).value_or(t_octets{}), view().text(id_protocol), view().text(id_port)};
}

bool s_lan_port_dialog::read_entry(s_link_entry& entry) {
  // Text that does not parse becomes 0, which the range check refuses.
  const int64_t port = parse_integer(view().text(id_port)).value_or(0);
  if (port < min_port || port > max_port) {
    view().message(s_platform::format_wide(64, L"Port number must be between: %d - %d", min_port, max_port),
                   caption_error, e_icon::error);
    return false;
  }
  // When exchange_address yields nothing the dialog stays open.
  const std::optional<t_octets> ip = exchange_address(view(), id_address);
  if (!ip)
    return false;
  // The address is also the one sender the port takes: 0.0.0.0 would take
  // anyone's ship data on the LAN.
  if (*ip == t_octets{}) {
    view().message(L"0.0.0.0 names no sender: the port takes the datagrams of the address it is given alone. "
                   L"Enter the address of the source (the GPS's or the bridge system's).",
                   caption_error, e_icon::error);
    view().focus(id_address);
    return false;
  }
  const std::wstring protocol = view().text(id_protocol);
  if (!has_link()) {
    entry.param = s_platform::format_wide(
        255, L"enable_listen:1;enable_send:1;dst:%d.%d.%d.%d;proto:%s;port_listen:%d;port_send:%d;",
        int((*ip)[0]), int((*ip)[1]), int((*ip)[2]), int((*ip)[3]), protocol.c_str(), int(port), int(port));
    entry.port = lan_port_field(*ip);
    return true;
  }
  // An unchanged address keeps the link's port field text exactly as it was.
  entry.port = *ip == m_shown.address ? m_row.port : lan_port_field(*ip);
  // Only the keys lan_changes returns are rewritten; every other key in the link's text is left
  // alone.
  entry.param = edit_link_params(m_row.param, lan_changes(*ip, protocol, port));
  // The display program leaves out a link it cannot open as written.
  std::wstring refused;
  // The edited text is checked with the same reader used for LAN parameters, and the part it names
  // is shown to the user.
  if (!s_io::read_lan_params(entry.param, &refused)) {
    view().message(s_platform::format_wide(1024,
                                           L"The LAN port cannot be opened as its parameters are written: "
                                           L"'%s'.\nChoose what the dialog offers, or correct the "
                                           L"configuration file.",
                                           refused.c_str()),
                   caption_error, e_icon::error);
    return false;
  }
  return true;
}

// What an edit changes: a value the installer changed, and one the link did
// not have (what the dialog showed for it is in force from now on). Every
// other key, port_send above all (a transceiver answers from another port
// than it listens on), stays as the link had it; port_send follows the port
// only where both were one port.
std::vector<std::pair<std::wstring, std::wstring>>
s_lan_port_dialog::lan_changes(const t_octets& ip, const std::wstring& protocol, int64_t port) const {
  std::vector<std::pair<std::wstring, std::wstring>> changes;
  std::wstring listen, send, ignored;
  const bool has_listen = find_link_param(m_row.param, L"port_listen", listen);
  // dst is written when the address changed or when the link had no dst key.
  if (ip != m_shown.address || !find_link_param(m_row.param, L"dst", ignored))
    changes.emplace_back(L"dst", dotted(ip));
  if (protocol != m_shown.protocol || !find_link_param(m_row.param, L"proto", ignored))
    changes.emplace_back(L"proto", protocol);
  // A shown port text that does not parse compares unequal, so the typed port is then written.
  const bool port_changed = parse_integer(m_shown.port) != port;
  if (port_changed || !has_listen)
    changes.emplace_back(L"port_listen", std::to_wstring(port));
  // With listen 46578 and send 46578, a new port 46600 rewrites both keys. With listen 46578 and
  // send 46579, only port_listen is rewritten.
  if (port_changed && has_listen && find_link_param(m_row.param, L"port_send", send) && send == listen)
    changes.emplace_back(L"port_send", std::to_wstring(port));
  return changes;
}

// COM.

void s_com_port_dialog::on_port_record(s_port_record& record) {
  const s_link_entry* entry = record.link ? record.link->get_entry() : nullptr;
  // COM ports of other links count as used. The edited link's own port does not, so it stays
  // offered.
  if (record.type_name == L"COM" && entry && entry->id != m_row.link_id)
    m_used.push_back(entry->port);
}

bool s_com_port_dialog::on_port(s_io::i_link_enumerator*, s_link_entry* entry) {
  // A serial port found on the machine is offered only when no other link uses it.
  if (entry && index_of(m_used, entry->port) < 0)
    m_numbers.push_back(entry->port);
  return true;
}

void s_com_port_dialog::fill() {
  // Used ports are gathered before the serial ports, because on_port filters against m_used.
  m_core.enum_ports(this);
  m_core.enumerate_serial_ports(this);
  std::vector<std::wstring> ports;
  for (const std::wstring& number : m_numbers)
    ports.push_back(L"COM" + number);
  view().set_items(id_port, ports);
  view().set_items(id_baud, baud_rates);
  view().set_items(id_bits, data_bits);
  view().set_items(id_parity, names(parities));
  view().set_items(id_stop_bits, names(stop_bits));
  // Defaults for a new port: the first free port, 4800 baud, 8 data bits, no parity, 1 stop bit,
  // DTR on and RTS off.
  view().select(id_port, ports.empty() ? -1 : 0);
  view().select(id_baud, index_of(baud_rates, L"4800"));
  view().select(id_bits, index_of(data_bits, L"8"));
  view().select(id_parity, 0);
  view().select(id_stop_bits, 0);
  view().set_checked(id_dtr, true);
  view().set_checked(id_rts, false);
  if (has_link()) {
    // A link whose port is no longer listed selects nothing (-1), and read_entry then keeps the
    // link's port.
    view().select(id_port, index_of(ports, L"COM" + m_row.port));
    read_params();
  } else if (ports.empty()) {
    // Nothing to make a new port of.
    view().enable(id_ok, false);
  }
  // Taken after read_params, so it holds what the link's own parameters showed.
  m_shown = line_settings();
}

void s_com_port_dialog::read_params() {
  // Unknown keys are ignored, and a value that is not in its list selects nothing.
  for (const auto& [key, value] : parse_link_params(m_row.param)) {
    if (key == L"speed")
      view().select(id_baud, index_of(baud_rates, value));
    else if (key == L"databits")
      view().select(id_bits, index_of(data_bits, value));
    else if (key == L"stopbits")
      view().select(id_stop_bits, index_of_code(stop_bits, value));
    else if (key == L"parity")
      view().select(id_parity, index_of_code(parities, value));
    else if (key == L"dtr")
      view().set_checked(id_dtr, value == L"1");
    else if (key == L"rts")
      view().set_checked(id_rts, value == L"1");
  }
}

std::vector<std::pair<std::wstring, std::wstring>> s_com_port_dialog::line_settings() {
  // Speed and data bits are written as their list text, stop bits and parity as table codes, and
  // dtr and rts as 0 or 1.
  return {{L"speed", view().text(id_baud)},
          {L"databits", view().text(id_bits)},
          {L"stopbits", std::to_wstring(code_at(stop_bits, view().selection(id_stop_bits)))},
          {L"parity", std::to_wstring(code_at(parities, view().selection(id_parity)))},
          {L"dtr", std::to_wstring(int(view().checked(id_dtr)))},
          {L"rts", std::to_wstring(int(view().checked(id_rts)))}};
}

bool s_com_port_dialog::read_entry(s_link_entry& entry) {
  const int port = view().selection(id_port);
  if (port >= 0 && size_t(port) < m_numbers.size())
    entry.port = m_numbers[size_t(port)];
  else if (has_link())
    entry.port = m_row.port; // its converter is away: the line settings may still change
  else
    return false;
  const auto settings = line_settings();
  if (!has_link()) {
    for (const auto& [key, value] : settings)
      entry.param += key + L":" + value + L";";
    return true;
  }
  // As for LAN ports: a setting the installer left alone keeps its text (a
  // speed the list does not offer stays), one the link lacked is written.
  std::vector<std::pair<std::wstring, std::wstring>> changes;
  std::wstring ignored;
  for (size_t i = 0; i < settings.size(); ++i)
    if (settings[i] != m_shown[i] || !find_link_param(m_row.param, settings[i].first, ignored))
      changes.push_back(settings[i]);
  entry.param = edit_link_params(m_row.param, changes);
  return true;
}

// Mailslots.

void s_msl_port_dialog::fill() {
  std::wstring read_name = default_read_name, write_name = default_write_name;
  if (has_link()) {
    read_name = m_row.port;
    // The write name is the text after tx: up to the next ';'. A parameter without tx: is taken
    // whole as the name.
    const size_t tx = m_row.param.find(L"tx:");
    if (tx == std::wstring::npos) {
      write_name = m_row.param;
    } else {
      const size_t end = m_row.param.find(L';', tx + 3);
      write_name = m_row.param.substr(tx + 3, end == std::wstring::npos ? std::wstring::npos : end - tx - 3);
    }
    // A stored name that is unusable is replaced by the default, so what is shown can pass the
    // check in read_entry.
    if (!mailslot_name_usable(read_name))
      read_name = default_read_name;
    if (!mailslot_name_usable(write_name))
      write_name = default_write_name;
  }
  view().set_text(id_read, read_name);
  view().set_text(id_write, write_name);
}

bool s_msl_port_dialog::read_entry(s_link_entry& entry) {
  const std::wstring read_name = view().text(id_read);
  const std::wstring write_name = view().text(id_write);
  if (!mailslot_name_usable(read_name)) {
    view().message(L"Name of 'read' mailslot is not correct", caption_error, e_icon::error);
    view().focus(id_read);
    return false;
  }
  if (!mailslot_name_usable(write_name)) {
    view().message(L"Name of 'write' mailslot is not correct", caption_error, e_icon::error);
    view().focus(id_write);
    return false;
  }
  entry.port = read_name;
  // Written as tx:<name>; which is the form fill parses back.
  entry.param = L"tx:" + write_name + L";";
  return true;
}

// Virtual ports.

void s_vmp_port_dialog::fill() {
  std::vector<std::wstring> numbers;
  for (int n = first_number; n <= last_number; ++n)
    numbers.push_back(std::to_wstring(n));
  view().set_items(id_number, numbers);
  int selected = 0;
  if (has_link()) {
    const std::optional<int64_t> number = parse_integer(m_row.port);
    // A stored number outside the accepted range, or text that does not parse, keeps the first
    // entry selected.
    if (number && *number >= first_number - 1 && *number <= last_number)
      selected = int(*number) - first_number; // 40 selects none
  }
  view().select(id_number, selected);
  show_name();
}

void s_vmp_port_dialog::on_command(int id) {
  if (id == id_number)
    show_name();
}

void s_vmp_port_dialog::show_name() {
  // The name follows the list position: position i stands for number first_number + i.
  const int number = first_number + view().selection(id_number);
  view().set_text(id_name, L"VIRT" + std::to_wstring(number - 40));
}

bool s_vmp_port_dialog::read_entry(s_link_entry& entry) {
  const int number = first_number + view().selection(id_number);
  entry.port = std::to_wstring(number);
  // The port field holds the number and the parameter holds the VIRT name, the same name show_name
  // displays.
  entry.param = L"VIRT" + std::to_wstring(number - 40) + L";";
  return true;
}

} // namespace s_core::s_rigtune
