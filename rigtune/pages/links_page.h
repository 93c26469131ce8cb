#pragma once
#include <vector>

#include "rigtune/core/tuner_listeners.h"
#include "rigtune/pages/port_dialogs.h"
#include "rigtune/pages/sheet_page.h"

namespace s_core::s_rigtune {

// Lists every port the core holds and who uses it; adds, edits and deletes
// ports. Rows are copies named by link id; the core's change callback only
// posts a rebuild to the user-interface thread.
class s_links_page final : public s_sheet_page,
                           private i_links_enumerator_listener,
                           private i_links_event_listener {
public:
  static constexpr int template_id = 131;
  enum : int { id_list = 1019, id_add = 1020, id_edit = 1022, id_delete = 1021 };

  s_links_page(s_main_tuner& core, i_dialog_runner& runner) : m_core(core), m_runner(runner) {}
  ~s_links_page() override;

  void on_command(int id) override;

  // The "Port" column's text.
  static std::wstring port_text(const s_port_row& row);

protected:
  void fill() override;

private:
  void on_port_record(s_port_record& record) override;
  void on_changed() override;
  void rebuild() override;
  void update_buttons();
  void add();
  void edit();
  void remove();
  bool run_properties(const s_port_row& row);

  s_main_tuner& m_core;
  i_dialog_runner& m_runner;
  std::vector<s_port_row> m_rows;
  int m_current = -1;
};

} // namespace s_core::s_rigtune
