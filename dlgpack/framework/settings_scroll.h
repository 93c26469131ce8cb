#pragma once

namespace s_core::s_dlgpack {

// How the settings panel scrolls its tab control: the pages need 521
// pixels of height, or more when rows of tabs push the lowest page's
// bottom further (needed()); a panel that gives them that shows no scroll
// bar, a lower one a bar from 0 to needed - height. The tab control stands
// at (0, -position). A page is the height shown; a line, which is also what
// a notch of the wheel moves, a third of it, so that a few notches go
// through a page.
class s_settings_scroll {
public:
  static constexpr int content_height = 521;
  static constexpr int notches_a_page = 3;

  // The lowest page's bottom in the tab control; less counts as 521. It
  // holds from the next resize.
  void set_needed(int bottom);
  int needed() const { return m_needed; }

  enum e_step { line_up, line_down, page_up, page_down, thumb, top, bottom };

  // A new client height: back to the top.
  void resize(int client_height);
  // A scroll message; `reported` is the thumb's position for `thumb`. The
  // new position, kept within the bar's range.
  int scroll(e_step step, int reported);
  // Notches of the wheel, away from the operator (up) positive; the new
  // position.
  int wheel(int notches);
  int page() const { return m_page; }
  int line() const { return (m_page + notches_a_page - 1) / notches_a_page; }

  bool bar_shown() const { return m_bar; }
  // The bar's last position.
  int range() const { return m_range; }
  int position() const { return m_position; }

private:
  int m_needed = content_height;
  bool m_bar = false;
  int m_range = 0;
  int m_position = 0;
  int m_page = 1;
};

} // namespace s_core::s_dlgpack
