#pragma once
#include "dlgpack/framework/base_dlg.h"
#include "dlgpack/framework/tabs_trn.h"
#include "dlgpack/framework/tabs_trn_props.h"
#include "dlgpack/pages/sub_ground_dlg.h"

namespace s_core::s_dlgpack {

// The bottom-search page: a tab per transceiver, and for the one selected
// the bottom search of its high channel (left) and of its low channel,
// sounder or trawl (right). The sub-pages fire the sounder bundle's
// events; the page keeps each transceiver's values when the events come
// back, whoever fired them, and shows them again for the channel shown.
// Depth output stays unique: switching it on for a channel switches it off
// for every other channel of its group (the trawl channels; the sounder
// channels) of the transceivers listed. UI thread only.
class CGroundDlg final : public CBaseDlg, public s_tabs_trn<s_prop_ground_search> {
public:
  static constexpr int template_id = 7013;
  static constexpr int id_area = 7114; // hidden; the sub-pages' area
  // The size of the sub-pages' area (control id_area of the resource) and
  // where it sits within the tab control; the height is the least one, the
  // panel makes the sub-pages as tall as what they hold needs.
  static constexpr int area_width = 324, area_height = 236;
  static constexpr int area_x = 3, area_y = 25;

  CGroundDlg() : m_hf(1), m_lf(0) {}

  bool create_page(i_dialog_view& owner, int parent_id) override {
    return create_from(owner, parent_id, template_id);
  }
  const char* title_key() const override { return "log_ground_settings"; }
  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void update_texts(i_language* language) override;
  void update_theme(i_theme_mgr* manager) override;
  void on_command(int id) override;

  // Handlers of the sounder bundle.
  void on_depth_out(const s_gui::i_id_trn_channel* channel, unsigned char value);
  void on_enable_search(const s_gui::i_id_trn_channel* channel, bool on);
  void on_type_search(const s_gui::i_id_trn_channel* channel, s_sounder::e_type_search type,
                      signed char level);

  // The channel 1 and channel 0 sub-pages.
  CSubGroundDlg& hf_page() { return m_hf; }
  CSubGroundDlg& lf_page() { return m_lf; }

private:
  void init() override;
  void destroy() override;

  void show_hf(unsigned hf_frequency, s_prop_ground_search* props) override;
  void hide_hf() override;
  void show_trawl(unsigned trawl_type, s_prop_ground_search* props) override;
  void hide_trawl() override { hide(m_lf); }
  void show_lf(unsigned lf_frequency, s_prop_ground_search* props) override;
  void hide_lf() override { hide(m_lf); }

  static void hide(CSubGroundDlg& page);
  void show(CSubGroundDlg& page, const s_prop_ground_search& props);
  // The record of the event's channel, one kept for a transceiver not
  // announced yet; null for a channel other than 0 and 1, or when none can
  // be had.
  s_prop_ground_search::s_channel* record_of(const s_gui::i_id_trn_channel* channel);
  // Shows the event's channel again where a sub-page shows it.
  void show_again(const s_gui::i_id_trn_channel* channel);
  // Depth output off for every other channel of the group of `channel`.
  void keep_depth_out_unique(const s_gui::i_id_trn_channel* channel);

  CSubGroundDlg m_hf;
  CSubGroundDlg m_lf;
};

} // namespace s_core::s_dlgpack
