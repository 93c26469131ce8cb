/*
 * Builds the settings panel's tab control from the page registry and keeps the pages in step with
 * it. init makes pages in tab order through add_page, then places them and shows the first.
 * on_command swaps the shown page by the selected tab's stored number. The delegate bundles kept
 * between connect and disconnect let init and destroy connect or disconnect pages made while
 * connected. Language and theme changes pass through to every page.
 */
#include "dlgpack/framework/settings.h"

#include <algorithm>

#include "dlgpack/framework/texts.h"
#include "shared/control_delegates.h"

namespace s_core::s_dlgpack {

void CSettings::init() {
  bool complete = true;
  // Tabs with no registered factory are skipped; the first page that fails stops the loop, and the
  // pages made before it stay.
  for (int tab = 0; tab < settings_tab_count && complete; ++tab)
    if (t_page_factory factory = s_page_registry::at(tab))
      complete = add_page(factory(m_context));
  // Pages made while the panel is connected hear the bundles at once.
  if (m_ctrl)
    for (auto& page : m_pages)
      page->connect_delegates(m_sounder, m_ctrl);
  place_pages();
  if (complete && !m_pages.empty()) {
    m_current = m_pages.front().get();
    // Left hidden after a failure, so a partial panel shows no page.
    m_current->view()->show_window(true);
    m_current->view()->redraw(0);
  }
}

// The tab's number is the page's place in m_pages + 1: 0 is no page.
bool CSettings::add_page(std::unique_ptr<CBaseDlg> page) {
  if (!page || !page->create_page(*view(), id_tabs))
    return false;
  // Inserted at the end with its place plus one as data: the third page's tab holds 3. The "temp"
  // text is replaced by update_texts.
  const int index = view()->insert_tab(id_tabs, m_tab_count, L"temp", intptr_t(m_pages.size() + 1));
  if (index < 0) {
    // Destroyed here because the page never reached m_pages, which destroy walks.
    page->destroy_page(*view());
    return false;
  }
  ++m_tab_count;
  m_pages.push_back(std::move(page));
  return true;
}

void CSettings::place_pages() {
  if (!view() || m_pages.empty())
    return;
  int bottom = 0;
  for (int i = 0; i < m_tab_count; ++i) {
    const s_dialogs::s_rect tab = view()->tab_rect(id_tabs, i);
    bottom = std::max(bottom, tab.y + tab.height);
  }
  // With the first row at y 2 and two rows of 20 pixels, bottom is 42 and pages go to 44: the same
  // 2-pixel gap below the last row as above the first.
  const int y = view()->tab_rect(id_tabs, 0).y + bottom;
  for (auto& page : m_pages)
    page->view()->move_window(page_x, y);
}

void CSettings::destroy() {
  // A page deleted while subscribed would be called by the next firing.
  for (auto& page : m_pages)
    if (m_ctrl)
      page->disconnect_delegates(m_sounder, m_ctrl);
  for (auto& page : m_pages) {
    page->destroy_page(*view());
    page.reset();
  }
  m_pages.clear();
  // m_current pointed into m_pages and would dangle.
  m_current = nullptr;
  m_tab_count = 0;
}

void CSettings::on_command(int id) {
  if (id != id_tabs || !view())
    return;
  if (m_current)
    m_current->view()->show_window(false);
  m_current = nullptr;
  const intptr_t number = view()->tab_data(id_tabs, view()->selection(id_tabs));
  // Data 0 or past the last page leaves no page shown.
  if (number >= 1 && size_t(number) <= m_pages.size()) {
    m_current = m_pages[size_t(number - 1)].get();
    m_current->view()->show_window(true);
  }
}

void CSettings::connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {
  m_sounder = sounder;
  m_ctrl = ctrl;
  for (auto& page : m_pages)
    page->connect_delegates(sounder, ctrl);
}

void CSettings::disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {
  m_sounder = nullptr;
  m_ctrl = nullptr;
  for (auto& page : m_pages)
    page->disconnect_delegates(sounder, ctrl);
}

void CSettings::load(const wchar_t* folder, i_main* main) {
  for (auto& page : m_pages)
    page->load(folder, main);
}

void CSettings::theme_changed(i_theme_mgr* manager) {
  for (auto& page : m_pages)
    page->update_theme(manager);
}

void CSettings::update_texts(i_language* language) {
  if (!view())
    return;
  for (size_t i = 0; i < m_pages.size(); ++i) {
    m_pages[i]->update_texts(language);
    // Tab i belongs to page i because add_page inserts each tab at the end.
    view()->set_tab_text(id_tabs, int(i), text_of(language, m_pages[i]->title_key()));
  }
  // New texts can change how the tabs wrap into rows.
  place_pages();
  view()->set_title(text_of(language, caption_key));
}

void CSettings::on_close_command() {
  if (m_ctrl)
    m_ctrl->s_settings_dlgt.invoke(false);
}

} // namespace s_core::s_dlgpack
