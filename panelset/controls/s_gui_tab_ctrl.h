#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "panelset/controls/i_gui_tab_ctrl.h"
#include "panelset/controls/s_gui_container.h"
#include "panelset/controls/s_image_box.h"
#include "panelset/controls/text_fit.h"
#include "shared/i_text.h"

namespace s_core::s_gui {

// One tab: where it hangs (set by the tab row's layout), its name (the key),
// its caption and the laid-out caption text, and its page (a child of the
// control, or null).
struct s_tab_entry {
  s_rect rect;
  std::wstring name;
  std::wstring caption;
  std::unique_ptr<s_graph::i_text> text;
  i_gui_ctrl* page = nullptr;
  bool spare = false;
  bool selected = false;
};

// The operations the template adds fill I's slots where I declares them.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif

// The tab control over an interface I (the exported tab control, the
// sounder panel, which turns each tab into an echogram page). The body
// fills the control but its lowest 20 pixels; the tabs, 22 pixels high,
// hang from it along the bottom edge and overlap its lower 2 pixels: the
// first at x = 5, each as wide as its caption plus 20 and starting 5 pixels
// before the end of the one before. A caption stays on one line, whole
// while the row has room for it; when the row would run past the control's
// right edge, the longest captions give way until it fits, drawn smaller
// (to 75 %) or cut (text_fit). The pages fill the body inside the
// frame's borders; one is visible at a time. Without skins the body is a
// rounded gradient and the tabs rounded at the bottom. Derived classes hear
// of every switch (on_tab_selection for the tab left and the tab taken,
// then on_tab_changed). The tab row is laid out at a size change, a font or
// caption change, not when a tab is added. UI thread only.
template <class I> class s_gui_tab_ctrl : public s_gui_container<I> {
  using base = s_gui_container<I>;

public:
  static constexpr int tab_height = 22;
  static constexpr int body_gap = 20; // the body ends this far above the bottom
  // No caption is wider than this: a caption is only ever narrowed by the row.
  static constexpr int caption_width = 1 << 20;
  // Captions are short: one shrunk further reads worse than one cut.
  static constexpr float caption_min_scale = 0.75f;

  s_gui_tab_ctrl() = default;
  ~s_gui_tab_ctrl() override {
    remove_tabs();
    safe_release(m_font);
  }

  void set_frame_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                      const s_rect* source) {
    m_frame.set_skin(skin, left, right, top, bottom, source);
  }
  void set_tab_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                    const s_rect* source) {
    if (!source) {
      m_tab_skins[0].set_skin(skin, left, right, top, bottom, nullptr);
      m_tab_skins[1].set_skin(skin, left, right, top, bottom, nullptr);
      return;
    }
    const int half = source->width / 2;
    const s_rect other{source->x, source->y, half, source->height};
    const s_rect selected{source->x + half, source->y, half, source->height};
    m_tab_skins[0].set_skin(skin, left, right, top, bottom, &other);
    m_tab_skins[1].set_skin(skin, left, right, top, bottom, &selected);
  }
  virtual void set_font(s_graph::i_font* font) {
    if (font)
      font->add_ref();
    safe_release(m_font);
    m_font = font;
    for (s_tab_entry& tab : m_tabs) {
      tab.text->set_font(font);
      layout_caption(tab, caption_width);
    }
    layout_tab_row();
  }
  virtual void set_tab_caption(const wchar_t* name, const wchar_t* caption) {
    if (s_tab_entry* tab = find(name)) {
      tab->caption = caption ? caption : L"";
      layout_caption(*tab, caption_width);
      layout_tab_row();
    }
  }
  // Also false when the caption's text cannot be made (no memory).
  virtual bool add_tab(const wchar_t* name, const wchar_t* caption, i_gui_ctrl* page) {
    if (find(name))
      return false;
    std::unique_ptr<s_graph::i_text> text(s_graph::create_text());
    if (!text)
      return false;
    text->set_font(m_font);
    s_tab_entry& tab = m_tabs.emplace_back();
    tab.name = name ? name : L"";
    tab.caption = caption ? caption : L"";
    tab.text = std::move(text);
    tab.page = page;
    tab.selected = m_tabs.size() == 1;
    if (page) {
      this->add_ctrl(page);
      page->set_visible(false);
    }
    layout_caption(tab, caption_width);
    if (m_selected < 0)
      switch_to(0);
    return true;
  }
  // A name no tab has, or the current tab's, changes nothing.
  virtual void select_tab(const wchar_t* name) {
    const int k = index_of(name);
    if (k >= 0 && k != m_selected)
      switch_to(k);
  }
  virtual bool is_tab_selected(const wchar_t* name) {
    const s_tab_entry* tab = find(name);
    return tab && tab->selected;
  }
  // Empty when no tab is selected.
  virtual std::wstring get_selected_name() {
    for (const s_tab_entry& tab : m_tabs)
      if (tab.selected)
        return tab.name;
    return {};
  }
  virtual int get_selected_index() {
    for (size_t i = 0; i < m_tabs.size(); ++i)
      if (m_tabs[i].selected)
        return int(i);
    return -1;
  }
  // The pages leave the children (their creators keep them).
  virtual void remove_all_tabs() { remove_tabs(); }
  // Shows or hides the page of a tab that is taken or left.
  virtual void on_tab_selection(const wchar_t* /*name*/, bool selected, i_gui_ctrl* page) {
    if (page)
      page->set_visible(selected);
  }
  virtual void on_tab_changed() {}
  // False for an index past the last tab; true, with nothing changed, for
  // the current tab.
  virtual bool select_index(unsigned index) {
    if (index >= m_tabs.size())
      return false;
    if (int(index) != m_selected)
      switch_to(int(index));
    return true;
  }
  // Every tab with its skin and its caption in the inactive colour.
  virtual void draw_tabs(i_double_buffer* surface) {
    for (s_tab_entry& tab : m_tabs)
      draw_tab(surface, tab, false);
  }
  virtual void draw_tab(i_double_buffer* surface, s_tab_entry& tab, bool active) {
    draw_tab_skin(surface, tab);
    tab.text->draw(surface, 0, active ? &m_active_text : &m_inactive_text);
  }
  virtual void draw_tab_skin(i_double_buffer* surface, s_tab_entry& tab) {
    if (m_tab_skins[0].has_bitmap() && m_tab_skins[1].has_bitmap()) {
      s_image_box& skin = m_tab_skins[tab.selected ? 1 : 0];
      skin.set_dest(&tab.rect);
      skin.draw(surface);
      return;
    }
    surface->fill_round_bottom(&tab.rect, angle_step, tab.selected ? &m_gradient_bottom : &m_gradient_top);
    surface->draw_round_bottom(&tab.rect, angle_step, &m_border, 1, true);
  }

  void set_gradient_top_color(const tpl_s_color<uint8_t>* color) { keep(m_gradient_top, color); }
  void set_gradient_bottom_color(const tpl_s_color<uint8_t>* color) { keep(m_gradient_bottom, color); }
  void set_border_color(const tpl_s_color<uint8_t>* color) { keep(m_border, color); }
  void set_text_colors(const tpl_s_color<uint8_t>* active, const tpl_s_color<uint8_t>* inactive) {
    keep(m_active_text, active);
    keep(m_inactive_text, inactive);
  }

  // A page that leaves the children no longer belongs to its tab.
  void remove_ctrl(i_gui_ctrl* ctrl) override {
    for (s_tab_entry& tab : m_tabs)
      if (tab.page == ctrl)
        tab.page = nullptr;
    base::remove_ctrl(ctrl);
  }

  // The tabs under the body, the body, the selected tab again over it; the
  // pages paint above as children.
  void draw(i_double_buffer* surface) override {
    if (m_tabs.empty())
      return;
    draw_tabs(surface);
    if (m_frame.has_bitmap()) {
      m_frame.draw(surface);
    } else {
      const s_rect body{0, 0, this->get_width(), this->get_height() - body_gap};
      surface->fill_round_rect(&body, corner_radius, angle_step, &m_gradient_top, &m_gradient_bottom);
      surface->draw_round_rect(&body, corner_radius, angle_step, &m_border, 1, true);
    }
    if (m_selected >= 0)
      draw_tab(surface, m_tabs[size_t(m_selected)], true);
  }
  // Every child, not only the pages, fills the body inside the frame.
  void on_size(int width, int height) override {
    layout_tab_row();
    const s_rect body{0, 0, width, height - body_gap};
    m_frame.set_dest(&body);
    const int w = std::max(0, width - m_frame.left() - m_frame.right());
    const int h = std::max(0, height - body_gap - m_frame.top() - m_frame.bottom());
    for (size_t i = 0; i < this->m_ctrls.size(); ++i) {
      i_gui_ctrl* child = this->m_ctrls[i];
      child->set_size(w, h);
      child->set_pos(m_frame.left(), m_frame.top());
    }
  }
  // A press on another tab switches to it; anything else (the selected tab,
  // beside the tabs, the body) goes to the children.
  bool on_lbutton_down(const s_point* pt, unsigned keys) override {
    s_point p = *pt;
    this->to_client(&p);
    for (size_t i = 0; i < m_tabs.size(); ++i)
      if (base::contains(m_tabs[i].rect, p)) {
        if (int(i) == m_selected)
          break;
        switch_to(int(i));
        return true;
      }
    return base::on_lbutton_down(pt, keys);
  }

  const std::vector<s_tab_entry>& tabs() const { return m_tabs; }
  const s_image_box& frame() const { return m_frame; }

protected:
  static constexpr float angle_step = 0.1f;
  static constexpr float corner_radius = 5;

private:
  static void keep(tpl_s_color<uint8_t>& field, const tpl_s_color<uint8_t>* color) {
    if (color)
      field = *color;
  }
  int index_of(const wchar_t* name) const {
    const std::wstring_view key = name ? name : L"";
    for (size_t i = 0; i < m_tabs.size(); ++i)
      if (m_tabs[i].name == key)
        return int(i);
    return -1;
  }
  s_tab_entry* find(const wchar_t* name) {
    const int i = index_of(name);
    return i >= 0 ? &m_tabs[size_t(i)] : nullptr;
  }
  void switch_to(int k) {
    if (m_selected >= 0) {
      s_tab_entry& current = m_tabs[size_t(m_selected)];
      current.selected = false;
      on_tab_selection(current.name.c_str(), false, current.page);
    }
    m_selected = k;
    s_tab_entry& next = m_tabs[size_t(k)];
    next.selected = true;
    on_tab_selection(next.name.c_str(), true, next.page);
    on_tab_changed();
    this->invalidate();
  }
  // The caption on one line, fitted into `width` from (0, 0), left-aligned
  // and centred in a height of 20; the tab row moves it to its tab.
  static void layout_caption(s_tab_entry& tab, int width) {
    if (tab.caption.empty())
      return;
    fit_text(*tab.text, tab.caption, 0, 0, float(width), caption_min_scale);
    tab.text->align_h(-1, 0, float(width));
    tab.text->align_v(0, 0, 20);
  }
  // The widest caption that lets the row end inside the control: the
  // captions narrower than it keep their width, the others take it.
  int row_caption_limit() {
    const int n = int(m_tabs.size());
    // The row takes 5 + the captions + 20 a tab - 5 a joint; one pixel is
    // left for the last tab's edge.
    int space = this->get_width() - 5 - 20 * n + 5 * (n - 1) - 1;
    if (n == 0 || this->get_width() <= 0)
      return caption_width;
    std::vector<int> widths;
    for (s_tab_entry& tab : m_tabs)
      widths.push_back(tab.caption.empty() ? 0 : int(tab.text->text_width()));
    std::sort(widths.begin(), widths.end());
    int total = 0;
    for (int w : widths)
      total += w;
    if (total <= space)
      return caption_width;
    // Water-filling: the narrow captions keep their width, the rest share.
    for (int i = 0; i < n; ++i) {
      const int share = std::max(0, space) / (n - i);
      if (widths[size_t(i)] > share)
        return share;
      space -= widths[size_t(i)];
    }
    return caption_width;
  }
  void layout_tab_row() {
    for (s_tab_entry& tab : m_tabs)
      layout_caption(tab, caption_width);
    if (const int limit = row_caption_limit(); limit < caption_width)
      for (s_tab_entry& tab : m_tabs)
        if (tab.text->text_width() > float(limit))
          layout_caption(tab, limit);
    const int y = this->get_height() - tab_height;
    int x = 10, w = 0;
    for (s_tab_entry& tab : m_tabs) {
      const float shown = tab.text->text_width();
      tab.text->move_to(float(x + w + 2), float(y));
      x = x + w - 5;
      w = int(shown) + 20;
      tab.rect = {x, y, w, tab_height};
    }
  }
  void remove_tabs() {
    if (m_selected >= 0) {
      s_tab_entry& current = m_tabs[size_t(m_selected)];
      current.selected = false;
      on_tab_selection(current.name.c_str(), false, current.page);
    }
    m_selected = -1;
    std::vector<s_tab_entry> gone;
    gone.swap(m_tabs);
    for (s_tab_entry& tab : gone)
      if (tab.page)
        base::remove_ctrl(tab.page);
  }

  tpl_s_color<uint8_t> m_gradient_bottom{200, 200, 200, 255};
  tpl_s_color<uint8_t> m_gradient_top{100, 100, 100, 255};
  tpl_s_color<uint8_t> m_border{50, 50, 50, 255};
  tpl_s_color<uint8_t> m_active_text{0, 0, 0, 255};
  tpl_s_color<uint8_t> m_inactive_text{100, 100, 100, 255};
  std::vector<s_tab_entry> m_tabs;
  s_graph::i_font* m_font = nullptr;
  int m_selected = -1;
  s_image_box m_frame;
  s_image_box m_tab_skins[2] = {s_image_box(box_bottom_row), s_image_box(box_bottom_row)}; // other, selected
};

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

} // namespace s_core::s_gui
