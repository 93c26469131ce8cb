#pragma once
#include <memory>
#include <vector>

#include "dlgpack/framework/base_dlg.h"
#include "dlgpack/framework/os_panel.h"
#include "dlgpack/framework/page_registry.h"
#include "dlgpack/framework/settings_scroll.h"
#include "shared/os_window_panels.h"

namespace s_core::s_dlgpack {

// The settings panel: the pages of the registry as tabs of one tab control
// (7095) that fills the panel and scrolls inside it (s_settings_scroll).
// The pages are made in tab order when the window is made, each as a child
// of the tab control below its rows of tabs, and destroyed with the window;
// a page that cannot be made, or whose tab cannot be inserted, ends the
// making there and leaves no page shown. Once all are in, the first page
// is shown. The panel's operations reach every page in tab order; pages
// made or destroyed while the panel is connected are connected and
// disconnected with them. UI thread only.
class CSettings final : public tpl_s_os_panel<s_gui::i_gui_os_window_panel> {
public:
  static constexpr int template_id = 7010;
  static constexpr int id_tabs = 7095;
  static constexpr char caption_key[] = "loc_settings";
  // Pages stand this far from the tab control's left and right edges.
  static constexpr int page_x = 4;

  // The context is copied to every page made.
  void set_context(const s_page_context& context) { m_context = context; }

  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void load(const wchar_t* folder, i_main* main) override;
  // Each page's texts, then its tab's title, then the panel's caption.
  void update_texts(i_language* language);
  // Fires s_settings_dlgt with false (hide) through the kept bundle.
  void on_close_command() override;
  // A tab selected by the operator.
  void on_command(int id) override;
  // Every page below every row of tabs, as the rows are now (the tabs
  // wrap to more rows as their texts grow or the panel narrows): the gap
  // under the last row is the one above the first.
  void place_pages();

  s_settings_scroll& scrolling() { return m_scroll; }
  // The pages made, in tab order, and the one shown (null: none).
  const std::vector<std::unique_ptr<CBaseDlg>>& pages() const { return m_pages; }
  CBaseDlg* current() const { return m_current; }

private:
  void init() override;
  void destroy() override;
  void theme_changed(i_theme_mgr* manager) override;
  bool add_page(std::unique_ptr<CBaseDlg> page);

  s_page_context m_context;
  std::vector<std::unique_ptr<CBaseDlg>> m_pages;
  CBaseDlg* m_current = nullptr;
  int m_tab_count = 0;
  // The bundles between connect and disconnect.
  s_gui_sounder_delegates* m_sounder = nullptr;
  s_gui_ctrl_delegates* m_ctrl = nullptr;
  s_settings_scroll m_scroll;
};

} // namespace s_core::s_dlgpack
