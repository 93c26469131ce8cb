#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "panelset/controls/s_gui_tab_ctrl.h"
#include "panelset/echogram/s_gui_freq_panel.h"
#include "panelset/echogram/s_storage_draw_texture_data.h"
#include "panelset/panels/i_gui_sounder_panel.h"
#include "shared/export.h"

namespace s_core::s_gui {

// The echogram area: a tab control whose content is one docking manager
// holding the frequency panels in its fill area, and the pool their channel
// views take echogram textures from. A panel's tab shows that panel alone;
// the user tab the panels flagged for it, and it is the tab taken once it is
// added (the last, after the panels); whichever tab is taken, the panels it
// does not show are hidden. The rows of panels shown share
// the width equally, after the bars between them, whenever the width or the
// tab changes: each stays on the screen, narrower than its minimum if need be.
// A transceiver told lost marks its panels' tabs (filled in the banner's red)
// until it is told back, so its loss shows whichever tab is taken.
class KVR_EXPORT s_gui_sounder_panel final : public s_gui_tab_ctrl<i_gui_sounder_panel>,
                                             public i_storage_draw_texture_data {
  using tab_ctrl = s_gui_tab_ctrl<i_gui_sounder_panel>;

public:
  struct s_entry {
    std::unique_ptr<s_id_trn_channel> channel;
    s_freq_panel_place place;
    i_gui_frequency_panel* panel = nullptr; // one reference
    unsigned frequency = 0;
    int kind = 0;
    std::wstring tab_name;
  };

  s_gui_sounder_panel(const s_texture_factory& textures = graphics_textures(),
                      const s_ground_factory& search = bottom_search());
  ~s_gui_sounder_panel() override;

  void add_frequency_panel(const wchar_t* device_id, int channel, unsigned frequency_hz, int kind,
                           const s_freq_panel_place* place) override;
  void remove_all_frequency_panels() override;
  void set_texture_width(int columns) override;
  void set_tab_font(s_graph::i_font* font) override { tab_ctrl::set_font(font); }
  void set_font(s_graph::i_font* font) override;
  void set_big_font(s_graph::i_font* font) override;
  void set_depth_font(s_graph::i_font* font) override;
  void set_text_color(const tpl_s_color<uint8_t>* color) override;
  void set_palette(const i_id_trn_channel* channel, const char* scheme) override;
  void subscribe_packets(s_proto::i_storage_packets* store) override;
  void unsubscribe_packets(s_proto::i_storage_packets* store) override;
  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) override;
  void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) override;
  void update_texts(s_resources::i_language* language) override;
  void update_layout() override;
  void select_tab_index(uint8_t index) override { select_index(index); }
  void set_tooltip_ctrl(i_gui_tooltip_ctrl* tooltip) override { m_tooltip = tooltip; }
  void invalidate_echoes() override;

  i_gui_draw_texture_data* acquire() override { return m_pool.acquire(); }

  // The control's own activation, beside the panel one below.
  using tab_ctrl::activate;
  void on_tab_selection(const wchar_t* name, bool selected, i_gui_ctrl* page) override;
  void on_tab_changed() override;
  void on_size(int width, int height) override;
  // After the views drew: the echogram textures no view holds are let go.
  void draw_over(s_graph::i_double_buffer* surface) override;
  // A lost transceiver's tab: the banner's red, its caption white.
  void draw_tab(i_double_buffer* surface, s_tab_entry& tab, bool active) override;

  // Whether the tab of that name belongs to a panel whose transceiver is lost.
  bool tab_marked_lost(std::wstring_view tab);

  // For readers and tests.
  const std::vector<s_entry>& panels() const { return m_panels; }
  i_gui_ctrls_mgr* content() { return m_content; }
  const s_storage_draw_texture_data& pool() const { return m_pool; }

  static constexpr const wchar_t* user_tab = L"tab_user_panel";

private:
  std::wstring caption_of(const s_entry& entry) const;
  // Whether the tab named `tab` shows the panel: a panel's tab that panel
  // alone, the user tab the panels placed on it.
  bool shown_on(std::wstring_view tab, const s_entry& entry) const;
  // Where two transceivers' panels would show the same caption (two
  // sounders of one frequency, two trawl sonars), each panel's views and tab
  // name its transceiver (view_names.h).
  void name_panels();
  std::wstring frequency_text(unsigned frequency) const;
  void activate(i_gui_frequency_panel* panel);
  template <class F> void each_panel(F f) {
    for (s_entry& entry : m_panels)
      f(entry.panel);
  }
  void hold(s_graph::i_font*& field, s_graph::i_font* font);
  // A transceiver told installed: online, or lost. Any thread.
  void on_installed(const s_data::s_cfg_sounder_struct& config, bool online, unsigned char is_new);

  std::vector<s_entry> m_panels;
  s_storage_draw_texture_data m_pool;
  s_ground_factory m_search;
  s_texture_factory m_textures;
  i_gui_ctrls_mgr* m_content = nullptr; // owned; a child
  i_gui_tooltip_ctrl* m_tooltip = nullptr;
  std::wstring m_unit, m_user_caption, m_down_caption, m_up_caption, m_double_caption;
  tpl_s_color<uint8_t> m_text_color{255, 255, 255, 255};
  s_graph::i_font* m_font = nullptr;             // one reference
  s_graph::i_font* m_depth_font = nullptr;       // one reference
  s_graph::i_font* m_big_font = nullptr;         // one reference
  s_resources::i_language* m_language = nullptr; // one reference
  s_gui_sounder_delegates* m_snd = nullptr;
  s_gui_ctrl_delegates* m_ctrl = nullptr;
  int m_laid_out_width = 0;
  // The transceivers told lost and not back; the UI thread draws from it.
  std::mutex m_lost_lock; // leaf
  std::vector<std::wstring> m_lost;
};

} // namespace s_core::s_gui
