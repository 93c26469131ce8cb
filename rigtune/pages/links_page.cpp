/*
 * Shows the core's ports as rows and lets the user add, edit or delete them through modal dialogs.
 * rebuild asks the core to enumerate its ports, collects rows through on_port_record and replaces
 * the list. m_current indexes m_rows and enables Edit and Delete.
 */
#include "rigtune/pages/links_page.h"

#include "rigtune/core/link_params.h"
#include "rigtune/core/s_main_tuner.h"
#include "shared/i_link.h"

namespace s_core::s_rigtune {

s_links_page::~s_links_page() {
  // on_close also runs on destruction, not only when the window goes.
  on_close();
}

void s_links_page::fill() {
  view().set_columns(id_list, {L"ID", L"Device", L"Type", L"Port", L"Params"});
  m_core.set_port_observer(this);
  subscribed([this] { m_core.set_port_observer(nullptr); });
  rebuild();
}

void s_links_page::on_changed() {
  post_rebuild();
}

void s_links_page::on_port_record(s_port_record& record) {
  const s_link_entry* entry = record.link ? record.link->get_entry() : nullptr;
  // Ports that have no user or no link entry are not listed.
  if (record.user.empty() || !entry)
    return;
  m_rows.push_back({record.type_name, record.user, entry->id, entry->port, entry->param});
}

std::wstring s_links_page::port_text(const s_port_row& row) {
  // LAN ports keep their address as one packed number, so "167880896" is shown as 192.168.1.10.
  return row.type == L"LAN" ? dotted(lan_port_octets(row.port)) : row.port;
}

void s_links_page::rebuild() {
  m_rows.clear();
  m_core.enum_ports(this);
  std::vector<t_row> rows;
  for (const s_port_row& row : m_rows)
    rows.push_back({row.link_id, row.user, row.type, port_text(row), row.param});
  view().set_rows(id_list, rows);
  // An old index would point at another row once the rows are replaced, so the selection is
  // cleared and the buttons are disabled.
  m_current = -1;
  update_buttons();
}

void s_links_page::update_buttons() {
  view().enable(id_edit, m_current >= 0);
  view().enable(id_delete, m_current >= 0);
}

void s_links_page::on_command(int id) {
  switch (id) {
  case id_list:
    m_current = selected_row(id_list, m_rows.size());
    update_buttons();
    break;
  case id_add: add(); break;
  case id_edit: edit(); break;
  case id_delete: remove(); break;
  default: break;
  }
}

bool s_links_page::run_properties(const s_port_row& row) {
  // False when no dialog exists for the row's port type, or when the dialog was cancelled.
  const auto dialog = s_port_dialog::make(m_core, row);
  return dialog && m_runner.run(dialog->template_id(), *dialog);
}

void s_links_page::add() {
  s_choose_port_dialog choose;
  if (!m_runner.run(s_choose_port_dialog::template_id, choose))
    return;
  if (!run_properties({choose.kind(), free_id, L"", L"", L""}))
    return;
  changed();
  rebuild();
}

void s_links_page::edit() {
  if (m_current < 0)
    return;
  if (!run_properties(m_rows[size_t(m_current)]))
    return;
  changed();
  rebuild();
}

void s_links_page::remove() {
  if (m_current < 0)
    return;
  const s_port_row& row = m_rows[size_t(m_current)];
  // Only a port whose user is free_id may be removed.
  if (row.user != free_id) {
    view().message(L"You must disconnect device from port,\nthen you can delete port", caption_warning,
                   e_icon::warning);
    return;
  }
  m_core.remove_port(row.link_id);
  changed();
}

} // namespace s_core::s_rigtune
