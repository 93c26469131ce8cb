// The notice over the echograms: what the operator is told of a recording
// being read, refused or cut short. It stays until what it tells is over
// (the file is read, another is chosen, recording starts again) or the
// operator clicks it away. What answers a click of his (a mark that cannot
// be kept) is told beside the click instead, and goes by itself; a standing
// notice it covered is shown again then.
#include <algorithm>

#include "shared/i_theme_mgr.h"
#include "viewshell/app/s_shell_screen.h"
#include "viewshell/core/notice_texts.h"

namespace s_core {

using namespace s_gui;

namespace {

// Room round the frame inside the echogram area.
constexpr int margin = 20;
// A passing notice stands this far from the click (clear of the pointer).
constexpr int from_click = 24;

} // namespace

void s_shell_screen::show_notice(const std::wstring& text, const std::wstring& sized_for) {
  i_gui_title_panel* notice = m_c.screen.notice;
  if (!notice)
    return;
  m_notice_text = sized_for.empty() ? text : sized_for;
  if (m_notice_ends) {
    // A standing notice takes the place of a passing one.
    m_notice_at.reset();
    m_notice_ends.reset();
    m_notice_placed = false;
  }
  m_standing = s_standing_notice{text, sized_for};
  notice->set_text(text.c_str());
  notice->set_visible(true);
  place_notice();
}

void s_shell_screen::show_passing_notice(const std::wstring& text) {
  i_gui_title_panel* notice = m_c.screen.notice;
  if (!notice)
    return;
  m_notice_text = text;
  m_notice_at = m_click;
  m_notice_ends = m_c.host->now() + passing_notice_time;
  m_notice_placed = false;
  notice->set_text(text.c_str());
  notice->set_visible(true);
  place_notice();
  m_c.host->request_tick_in(passing_notice_time);
}

void s_shell_screen::expire_notice(std::chrono::steady_clock::time_point now) {
  if (m_notice_ends && now >= *m_notice_ends)
    end_passing_notice();
}

void s_shell_screen::end_passing_notice() {
  std::optional<s_standing_notice> standing = std::move(m_standing);
  hide_notice();
  if (standing)
    show_notice(standing->text, standing->sized_for);
}

void s_shell_screen::click_notice_away() {
  if (m_notice_ends)
    end_passing_notice();
  else
    hide_notice();
}

void s_shell_screen::hide_notice() {
  m_standing.reset();
  if (!m_c.screen.notice || !m_c.screen.notice->is_visible())
    return;
  m_notice_text.clear();
  m_notice_placed = false;
  m_notice_at.reset();
  m_notice_ends.reset();
  // Hidden, it asks for what lies under it to be drawn again.
  m_c.screen.notice->set_visible(false);
}

void s_shell_screen::hide_notice(const std::wstring& text) {
  if (!m_standing || m_standing->text != text)
    return;
  if (m_notice_ends)
    m_standing.reset(); // the passing notice stays its time, with nothing behind it
  else
    hide_notice();
}

// Centred over the echograms, or a passing notice above the click it
// answers; as wide as its longest line (the lines are the language pack's),
// never wider than the echograms, and inside them.
void s_shell_screen::place_notice() {
  i_gui_title_panel* notice = m_c.screen.notice;
  if (!notice || !notice->is_visible() || !m_c.screen.root)
    return;
  s_graph::i_font* font = m_c.theme ? m_c.theme->get_font(L"sns_font_18") : nullptr;
  const s_app::s_notice_size size = s_app::notice_size(font, m_notice_text);
  const s_graph::s_rect* area =
      m_c.screen.sounder ? m_c.screen.sounder->get_rect() : m_c.screen.root->get_rect();
  const int room = area ? area->width - 2 * margin : size.width;
  int width = std::max(0, std::min(size.width, room));
  const int height = size.height;
  // A new size or place repaints the whole root, a new text only the
  // notice: a text that still fits well (a per cent read more) keeps the
  // notice's size.
  const s_graph::s_rect* now = notice->get_rect();
  if (now && m_notice_placed && width <= now->width && width * 4 >= now->width * 3 && height == now->height)
    width = now->width;
  int x = area ? area->x + (area->width - width) / 2 : 0;
  int y = area ? area->y + std::max(0, (area->height - height) / 2) : 0;
  if (m_notice_at && area) {
    x = std::clamp(m_notice_at->x - width / 2, area->x, std::max(area->x, area->x + area->width - width));
    // Above the click: the tooltip of the spot clicked shows below the
    // pointer, and would hide it. Below it only near the top.
    y = m_notice_at->y - from_click - height;
    if (y < area->y)
      y = m_notice_at->y + from_click;
    y = std::clamp(y, area->y, std::max(area->y, area->y + area->height - height));
  }
  notice->set_size(width, height);
  notice->set_pos(x, y);
  m_notice_placed = true;
}

bool s_shell_screen::notice_hit(int x, int y) {
  i_gui_title_panel* notice = m_c.screen.notice;
  if (!notice || !notice->is_visible())
    return false;
  const s_graph::s_rect* r = notice->get_rect();
  return r && x >= r->x && x < r->x + r->width && y >= r->y && y < r->y + r->height;
}

} // namespace s_core
