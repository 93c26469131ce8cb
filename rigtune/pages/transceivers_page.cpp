/*
 * Lists the transceivers the core enumerates, keeps a copy of each record in m_rows, and shows
 * them as list rows; the selected row decides which buttons and settings-panel fields are enabled.
 * Searches and service commands go through the core, then begin_wait disables the page and its
 * owner and starts a timer. on_timer collects the answer, lets the file follow moved transceivers,
 * re-enables the page and reports a missing answer. A core change only posts a rebuild, which
 * enumerates again and clears the selection; install, uninstall and the thermistor choice change
 * the core and the rows at once.
 */
#include "rigtune/pages/transceivers_page.h"

#include <algorithm>
#include <utility>

#include "links/ipwire/interface_list.h"
#include "platform/wformat.h"
#include "rigtune/core/address_refusal.h"
#include "rigtune/core/link_params.h"
#include "rigtune/core/module_tables.h"
#include "rigtune/core/s_main_tuner.h"
#include "rigtune/pages/transceiver_dialogs.h"
#include "shared/i_wirehub.h"
#include "shared/s_variant.h"
#include "shared/transceiver_name.h"

namespace s_core::s_rigtune {
namespace {

// Band indexes passed to change_user_frequency; they also pick which of the record's two
// frequencies the dialog starts from.
constexpr uint8_t band_lf = 0;
constexpr uint8_t band_hf = 1;

// A change a search shows: one not answered within the wait may still
// have been made, its answer late.
std::wstring late(const std::wstring& change) {
  // The wait is said in whole seconds: wait_ms 1000 gives "1 s".
  return change + L": no answer came within " + std::to_wstring(s_transceivers_page::wait_ms / 1000) +
         L" s.\nThe transceiver may have answered late and changed all the same: search again (Refresh) to "
         L"see what it has now.";
}

// An unknown state gives an empty word, so the Status column then shows only " (On)" or " (Off)".
const wchar_t* state_word(int32_t state) {
  switch (state) {
  case state_free: return L"Free";
  case state_installed: return L"Installed";
  case state_busy: return L"Busy";
  default: return L"";
  }
}

} // namespace

s_transceivers_page::~s_transceivers_page() {
  on_close();
}

// Version is the high byte, then the low byte in two digits: 0x0105 gives "1.05". The checksum is
// printed as two hex bytes: 0x3A7 gives "0x03A7".
t_row s_transceivers_page::row_text(const s_transceiver_record& record) {
  const auto& config = record.config;
  return {
      config.source_id,
      record.entry.type_name,
      serial_label(config.serial_number),
      record.entry.link_id,
      s_platform::format_wide(15, L"0x%.2X", unsigned(config.type_code)),
      std::wstring(state_word(record.installed)) + (record.entry.online ? L" (On)" : L" (Off)"),
      s_platform::format_wide(15, L"%d.%.2d", int(record.entry.version >> 8),
                              int(record.entry.version & 0xFF)),
      s_platform::format_wide(15, L"0x%02X%02X", unsigned(record.entry.checksum >> 8),
                              unsigned(record.entry.checksum & 0xFF)),
  };
}

std::wstring s_transceivers_page::unknown_notice(const std::vector<s_transceiver_record>& records) {
  std::wstring text;
  bool thermistor = false, trawl = false;
  for (const s_transceiver_record& record : records) {
    // t and w mark what this record leaves unknown; a record with both known adds no line.
    const bool t = !record.thermistor_known, w = !record.trawl_type_known;
    if (!t && !w)
      continue;
    text += record.config.source_id + L": " +
            (t && w ? L"thermistor and trawl type not known"
             : t    ? L"thermistor not known"
                    : L"trawl type not known") +
            L"\n";
    // Collected over all records, so each piece of advice is added once after the per-record
    // lines.
    thermistor = thermistor || t;
    trawl = trawl || w;
  }
  if (thermistor)
    text += L"A search does not report the thermistor: choose it (NONE when there is none) before saving.\n";
  if (trawl)
    text += L"Nor the trawl type: the display program reads it from the transceiver when it connects.\n";
  // Drops the last newline so the notice ends on text; an empty notice stays empty and is hidden.
  if (!text.empty())
    text.pop_back();
  return text;
}

void s_transceivers_page::fill() {
  // The settings panel stays hidden and the transducer controls stay disabled until a row is
  // selected, and nothing on this page enables the transducer controls.
  view().show(id_settings, false);
  for (int id : {id_hf_transducer, id_lf_transducer, id_hf_transducer_change, id_lf_transducer_change})
    view().enable(id, false);
  view().set_columns(id_list,
                     {L"ID", L"Device", L"Serial \u2116", L"Port", L"Type", L"Status", L"Version", L"CRC"});
  fill_interfaces();
  m_core.add_transceiver_observer(this);
  // subscribed is handed the removal of this observer, pairing it with the add above.
  subscribed([this] { m_core.remove_transceiver_observer(this); });
  rebuild();
}

void s_transceivers_page::on_close() {
  if (is_open())
    view().kill_timer();
  s_sheet_page::on_close();
}

void s_transceivers_page::fill_interfaces() {
  // The broadcast address of every local IPv4 address, from the LAN module.
  std::vector<std::wstring> addresses;
  const std::wstring module = m_core.config()->module_file(link_module_path(L"LAN"));
  // Each pass asks for the interface with the given index; the first failed or non-string answer
  // ends the list, so at most 256 are read.
  for (unsigned index = 0; index <= 255; ++index) {
    s_variant value;
    value.set_uchar(uint8_t(index));
    if (!m_core.links() || !m_core.links()->get_param(module.c_str(), L"interface", &value) ||
        value.kind != var_wstring || !value.value.ws)
      break;
    addresses.emplace_back(value.value.ws);
  }
  // A host with several addresses in one network lists its broadcast once.
  std::sort(addresses.begin(), addresses.end());
  // unique removes only adjacent duplicates, which is why the list is sorted first.
  addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
  view().set_items(id_interface, addresses);
  // With no interface nothing is selected, and refresh then reads an empty address.
  view().select(id_interface, addresses.empty() ? -1 : 0);
}

void s_transceivers_page::on_transceiver(s_transceiver_record& record) {
  // Called by enum_transceivers once per record; the page keeps its own copy.
  m_rows.push_back(record);
}

void s_transceivers_page::on_changed() {
  post_rebuild();
}

void s_transceivers_page::rebuild() {
  // Cleared first so the enumeration does not add to old rows; the selection is reset because row
  // indexes may have shifted.
  m_rows.clear();
  m_core.enum_transceivers(this);
  std::vector<t_row> rows;
  for (const s_transceiver_record& record : m_rows)
    rows.push_back(row_text(record));
  view().set_rows(id_list, rows);
  m_current = -1;
  view().select(id_list, -1);
  show_notice();
  update_buttons();
}

void s_transceivers_page::show_notice() {
  const std::wstring notice = unknown_notice(m_rows);
  view().set_text(id_notice, notice);
  view().show(id_notice, !notice.empty());
}

void s_transceivers_page::update_buttons() {
  if (m_current < 0) {
    view().enable(id_install, false);
    view().enable(id_uninstall, false);
    view().show(id_settings, false);
    return;
  }
  const s_transceiver_record& record = m_rows[size_t(m_current)];
  view().enable(id_install, record.installed == state_free);
  view().enable(id_uninstall, record.installed == state_installed);
  show_settings(record);
  view().show(id_settings, true);
}

void s_transceivers_page::show_settings(const s_transceiver_record& record) {
  view().set_text(id_ip, dotted(record.entry.ip));
  const auto band = [this](int text, int button, uint32_t kind, uint32_t hz) {
    // Kind 0 shows no frequency; only kind 2 enables the change button, which the reachability
    // check below may disable again.
    view().set_text(text, kind == 0 ? std::wstring() : std::to_wstring(hz));
    view().enable(button, kind == 2);
  };
  band(id_lf_frequency, id_lf_change, record.config.lf_channel_kind, record.config.lf_frequency);
  band(id_hf_frequency, id_hf_change, record.config.hf_channel_kind, record.config.hf_frequency);
  // Commands need a transceiver that is online and installed; the thermistor choice stays enabled
  // in every case.
  const bool reachable = record.entry.online && record.installed == state_installed;
  if (!reachable) {
    for (int id : {id_change_ip, id_calibrate, id_lf_change, id_hf_change})
      view().enable(id, false);
  } else {
    view().enable(id_change_ip, true);
    view().enable(id_calibrate, true);
  }
  view().enable(id_choose_thermistor, true);
}

void s_transceivers_page::on_command(int id) {
  switch (id) {
  case id_list:
    m_current = selected_row(id_list, m_rows.size());
    update_buttons();
    break;
  case id_refresh: refresh(); break;
  case id_install: set_state(state_installed); break;
  case id_uninstall: set_state(state_free); break;
  case id_change_ip: change_ip(); break;
  case id_lf_change: change_frequency(band_lf); break;
  case id_hf_change: change_frequency(band_hf); break;
  case id_calibrate: calibrate(); break;
  case id_choose_thermistor: choose_thermistor(); break;
  default: break;
  }
}

void s_transceivers_page::refresh() {
  const std::wstring address = view().text(id_interface);
  // Uninstalled transceivers are dropped first, so after the search only installed ones and those
  // that answered are listed.
  m_core.drop_uninstalled_transceivers();
  if (m_core.search_transceivers(address))
    begin_wait();
  else
    view().message(address.empty()
                       ? std::wstring(L"Searching transceivers not successful: no network interface "
                                      L"to search on.\nPlease see log file.")
                       : L"Searching transceivers not successful: nothing was sent on '" + address +
                             L"'.\nPlease see log file.",
                   caption_error, e_icon::error);
}

void s_transceivers_page::begin_wait() {
  // The list and interface are locked too; on_timer re-enables them, and install or uninstall only
  // through update_buttons.
  for (int id : {id_refresh, id_install, id_uninstall, id_list, id_interface, id_lf_change, id_hf_change,
                 id_change_ip, id_calibrate})
    view().enable(id, false);
  // Neither another page nor the end of the sheet while replies come in.
  view().enable_owner(false);
  view().start_timer(wait_ms);
}

void s_transceivers_page::on_timer() {
  // Tuners are released before the answer is read and the moves are followed.
  m_core.release_tuners();
  // A command that went out but was not answered did not happen.
  const std::optional<bool> answered = m_core.take_command_answer();
  // Taken and cleared here, so a later search, which sets no text, reports nothing left over from
  // an earlier command.
  const std::wstring unanswered = std::exchange(m_unanswered, {});
  // A transceiver that answered at a new address has moved: the file
  // follows it now.
  const std::wstring unfollowed = m_core.follow_moves();
  // What came back (a search's merge of a port, a moved transceiver the
  // file does not hold yet) may make the sheet differ from the file; a
  // command nobody answered changed nothing.
  changed();
  for (int id : {id_refresh, id_list, id_interface})
    view().enable(id, true);
  view().enable(id_install, false);
  view().enable(id_uninstall, false);
  update_buttons();
  view().enable_owner(true);
  // Killed here, so each wait ends in exactly one on_timer.
  view().kill_timer();
  // The boxes come after the page and owner are enabled again.
  if (!unfollowed.empty())
    view().message(unfollowed, caption_error, e_icon::error);
  // Shown only when the core reports a command that went unanswered and a text was set by
  // wait_for_answer.
  if (answered && !*answered && !unanswered.empty())
    view().message(unanswered, caption_error, e_icon::error);
}

void s_transceivers_page::wait_for_answer(const std::wstring& unanswered) {
  m_unanswered = unanswered;
  begin_wait();
}

void s_transceivers_page::set_state(int32_t state) {
  if (m_current < 0)
    return;
  s_transceiver_record& record = m_rows[size_t(m_current)];
  m_core.set_transceiver_state(record.config.source_id, state);
  record.installed = state;
  changed();
  view().set_row(id_list, m_current, row_text(record));
  update_buttons();
}

void s_transceivers_page::change_ip() {
  if (m_current < 0)
    return;
  // A copy: the list may be rebuilt while the dialog is open.
  const s_transceiver_record record = m_rows[size_t(m_current)];
  // Never onto another transceiver's address, nor one of this PC's.
  std::vector<s_listed_address> others;
  // Compared by serial number, so the transceiver's own current address is not refused.
  for (const s_transceiver_record& row : m_rows)
    if (row.config.serial_number != record.config.serial_number)
      others.push_back({row.config.source_id, row.entry.ip});
  const std::vector<s_io::s_ipv4_network> networks = s_io::host_ipv4_networks();
  // The lambdas hold references to locals, which outlive the dialog because both live in this
  // function.
  s_change_ip_dialog dialog(
      record.entry.ip,
      [&others, &networks](const t_octets& ip) { return change_ip_refusal(ip, others, networks); },
      [&networks](const t_octets& ip) { return change_ip_doubt(ip, networks); });
  if (!m_runner.run(s_change_ip_dialog::template_id, dialog))
    return;
  const t_octets& ip = dialog.octets();
  // On success the page waits for the answer; a send that fails is reported at once.
  if (m_core.change_ip(record, ip[0], ip[1], ip[2], ip[3])) {
    wait_for_answer(late(L"Changing IP adress"));
  } else
    view().message(L"Changing IP adress not successful.\nPlease see log file.", caption_error, e_icon::error);
}

void s_transceivers_page::change_frequency(uint8_t band) {
  if (m_current < 0)
    return;
  const s_transceiver_record record = m_rows[size_t(m_current)];
  // The dialog starts from the chosen band's current frequency.
  s_change_frequency_dialog dialog(band == band_lf ? record.config.lf_frequency : record.config.hf_frequency);
  if (!m_runner.run(s_change_frequency_dialog::template_id, dialog))
    return;
  if (m_core.change_user_frequency(record, dialog.hz(), band)) {
    wait_for_answer(late(band == band_lf ? L"Changing Low Frequency" : L"Changing Hi Frequency"));
  } else
    view().message(band == band_lf ? L"Changing Low Frequency not successful.\nPlease see log file."
                                   : L"Changing Hi Frequency not successful.\nPlease see log file.",
                   caption_error, e_icon::error);
}

void s_transceivers_page::calibrate() {
  if (m_current < 0)
    return;
  const s_transceiver_record record = m_rows[size_t(m_current)];
  s_calibrate_dialog dialog;
  if (!m_runner.run(s_calibrate_dialog::template_id, dialog))
    return;
  // The dialog's delta and its flag go to the core together.
  if (m_core.calibrate_thermistor(record, dialog.delta(), dialog.delta_flag()))
    wait_for_answer(L"Callibrating not successful: the transceiver did not answer.\nPlease see log file.");
  else
    view().message(L"Callibrating not successful.\nPlease see log file.", caption_error, e_icon::error);
}

void s_transceivers_page::choose_thermistor() {
  if (m_current < 0)
    return;
  const s_data::s_cfg_sounder_struct config = m_rows[size_t(m_current)].config;
  s_choose_thermistor_dialog dialog(config.sensor_type, config.sha, config.shb, config.shc);
  if (!m_runner.run(s_choose_thermistor_dialog::template_id, dialog))
    return;
  m_core.set_thermistor(config.source_id, dialog.type(), dialog.a(), dialog.b(), dialog.c());
  changed();
  // Every row with this device id is updated; marking the thermistor known removes it from the
  // notice.
  for (s_transceiver_record& row : m_rows) {
    if (row.config.source_id != config.source_id)
      continue;
    row.config.sensor_type = dialog.type();
    row.config.sha = dialog.a();
    row.config.shb = dialog.b();
    row.config.shc = dialog.c();
    row.thermistor_known = true;
  }
  // The notice is refreshed without a rebuild, so the selection stays.
  show_notice();
}

} // namespace s_core::s_rigtune
