/*
 * Builds the sheet's pages and decides what Apply, OK and Cancel do. Only the Basic, Merovax and
 * Network pages hold values that reach the core when staged or applied; the rest store at once.
 * modified() stages those pages and asks the core whether a save would differ from the file.
 * apply() and ok() write the pages first and save only when none refuses; ending without a save
 * goes through leave_unsaved(), which asks about transceiver moves the file does not hold.
 */
#include "rigtune/pages/property_sheet.h"

#include "rigtune/core/s_main_tuner.h"

namespace s_core::s_rigtune {

// The order of m_pages gives the indexes write_pages returns: Basic 0, Ports 1, Transceivers 2,
// Sensors 3, Network 4, Merovax 5. Only Sensors hosts another template, the NMEA page's.
s_property_sheet::s_property_sheet(s_main_tuner& core, i_dialog_runner& runner, s_password_store& passwords,
                                   const std::wstring& program_folder)
    : m_core(core), m_basic(core.config()->data(), program_folder, passwords, runner), m_links(core, runner),
      m_transceivers(core, runner), m_nmea(core, runner), m_network(core.ridivi()),
      m_merovax(core, core.kosval()), m_pages{
                                          {s_basic_page::template_id, L"Basic", &m_basic, 0},
                                          {s_links_page::template_id, L"Ports", &m_links, 0},
                                          {s_transceivers_page::template_id, L"Transievers", &m_transceivers,
                                           0},
                                          {sensors_template, L"Sensors", &m_nmea, s_nmea_page::template_id},
                                          {s_network_page::template_id, L"Network", &m_network, 0},
                                          {s_merovax_page::template_id, L"Merovax", &m_merovax, 0}} {}

bool s_property_sheet::modified() {
  bool staged = true;
  for (s_sheet_page* page : written_pages())
    staged = page->stage() && staged;
  // A value that is not acceptable counts as modified even when the core matches the file.
  return !staged || m_core.differs_from_saved();
}

void s_property_sheet::on_modified(std::function<void()> listener) {
  for (const s_entry& entry : m_pages)
    entry.page->on_modified(listener);
}

std::array<s_sheet_page*, 3> s_property_sheet::written_pages() {
  return {&m_basic, &m_merovax, &m_network};
}

int s_property_sheet::write_pages() {
  // Pages are applied Basic, Merovax, Network; the first refusal stops the rest, and its index is
  // found in m_pages, for example 4 for Network.
  for (s_sheet_page* page : written_pages())
    if (!page->apply()) {
      for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].page == page)
          return int(i);
    }
  return -1;
}

bool s_property_sheet::save() {
  return m_core.save_configuration();
}

int s_property_sheet::apply() {
  const int refused = write_pages();
  // The result of save() is not passed on: a failed save also returns -1.
  if (refused < 0)
    save();
  return refused;
}

bool s_property_sheet::ok(const t_ask& ask, int& refused) {
  refused = write_pages();
  if (refused >= 0)
    return false;
  // Yes ends the sheet only when the save succeeds; a failed save returns false with refused left
  // at -1.
  if (ask(L"Do you want to save the configuration?", L"Save configuration"))
    return save();
  return leave_unsaved();
}

void s_property_sheet::set_moves_prompt(t_answer ask, t_tell tell) {
  m_ask_moves = std::move(ask);
  m_tell = std::move(tell);
}

bool s_property_sheet::cancel() {
  if (modified()) {
    // Unanswered (a stop signal ended the box): the run ends unsaved.
    const std::optional<bool> leave =
        m_ask_moves ? m_ask_moves(L"The configuration has changes that are not saved.\nLeave without saving "
                                  L"them? (No keeps the sheet open: OK or Apply saves them.)",
                                  unsaved_caption)
                    : std::nullopt;
    // Only an explicit No keeps the sheet open; an unanswered box, or no prompt set, carries on
    // unsaved.
    if (leave && !*leave)
      return false;
  }
  return leave_unsaved();
}

bool s_property_sheet::leave_unsaved() {
  const std::wstring moved = m_core.unwritten_moves();
  if (moved.empty())
    return true;
  const std::optional<bool> write =
      m_ask_moves
          ? m_ask_moves(L"The transceivers moved (" + moved +
                            L"), but the configuration still holds their old addresses, where the "
                            L"display program will look for them.\nWrite their new addresses into the "
                            L"configuration now?",
                        L"Transceivers moved")
          : std::nullopt;
  // Unanswered, or with no prompt set, the sheet ends and the moves stay in the core unwritten.
  if (!write)
    return true;
  if (!*write) {
    m_core.drop_unwritten_moves();
    return true;
  }
  // An empty result means every move was written; otherwise the text is told and the sheet stays
  // open.
  const std::wstring refused = m_core.write_unwritten_moves();
  if (refused.empty())
    return true;
  if (m_tell)
    m_tell(refused);
  return false;
}

} // namespace s_core::s_rigtune
