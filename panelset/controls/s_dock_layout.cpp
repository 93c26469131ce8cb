/*
 * Keeps the docked controls of five sides as rows of items and turns a window size into their
 * rectangles. layout carves the window into side rectangles, layout_side shares each side's width
 * among its visible rows through distribute, and layout_items shares each row's height among its
 * items and sizes and places their controls. update_splitters then reads the laid-out rectangles
 * to rebuild the bar lists that bar_at searches. The editing calls change the lists only and lay
 * nothing out, while the resize calls lay out one side or row again but leave the bars as they
 * were.
 */
#include "panelset/controls/s_dock_layout.h"

#include <algorithm>

#include "panelset/controls/s_gui_container.h"

namespace s_core::s_gui {

namespace {

// The order sides are laid out and their bars built in.
constexpr e_dock_side layout_order[] = {dock_top, dock_bottom, dock_left, dock_right, dock_fill};

bool holds(size_t count, int index) {
  return index >= 0 && size_t(index) < count;
}

// Shares `extent` among the visible elements (rows or items) of a list of
// `all` elements, in order, into `sizes`. Sizes and minimums count as
// unsigned 32-bit values (so a negative size other than a share never fits);
// the sum is kept in 64 bits and never passes the extent, so nothing here
// goes below zero.
template <class T>
void distribute(int extent, size_t all, const std::vector<T*>& visible, std::vector<int>& sizes) {
  const uint64_t e = uint64_t(std::max(extent, 0));
  uint64_t sum = 0;
  bool stop = false;
  sizes.clear();
  for (size_t i = 0; i < visible.size(); ++i) {
    const T& element = *visible[i];
    uint64_t given = 0;
    if (!stop) {
      // The bar is counted while the element's visible index plus one is below `all`, the count of
      // all elements.
      const uint64_t bar = i + 1 < all && element.splitter ? s_dock_layout::bar_width : 0;
      const uint64_t size = uint32_t(element.size), minimum = uint32_t(element.minimum);
      const uint64_t left = e - sum;
      // With extent 300 and three visible elements of sizes 100, dock_share and 50 (no bars,
      // minimums 0), the first gets 100, the share 200 / 2 = 100, the last 50, and the last then
      // grows by the 50 left over, to 100.
      if (element.size == dock_share)
        given = left / (all - i);
      else if (size + bar > left) {
        // The element is too big for what is left: it takes all of that if its minimum fits,
        // otherwise it and all after it get 0.
        if (minimum + bar > left)
          stop = true;
        else
          given = left;
      } else if (size + bar != 0)
        given = size + bar;
      else if (minimum > left) // a minimum that does not fit is treated as one that is asked for
        stop = true;
      else
        given = minimum;
    }
    sizes.push_back(int(given));
    sum += given;
  }
  if (sizes.empty() || sizes.back() == 0)
    return;
  // The last element takes up what was left over, or becomes 0 when the whole extent is below its
  // own minimum.
  if (e >= uint32_t(visible.back()->minimum))
    sizes.back() += int(e - sum);
  else
    sizes.back() = 0;
}

// What is left of an element's size once its bar or gap is taken off.
int less_bar(int size, bool splitter) {
  // With a splitter a step of 100 leaves 94 pixels, without one 98; steps smaller than the bar
  // give 0, never a negative size.
  return std::max(0, size - (splitter ? s_dock_layout::bar_width : s_dock_layout::gap_width));
}

// A dock size: -1 keeps `current`; other negative sizes are 0.
int dock_size(int wanted, int current) {
  return std::max(0, wanted == -1 ? current : wanted);
}

} // namespace

s_dock_side* s_dock_layout::side(int side) {
  return side >= dock_left && side <= dock_fill ? &m_sides[side] : nullptr;
}

const s_dock_side* s_dock_layout::side(int side) const {
  return side >= dock_left && side <= dock_fill ? &m_sides[side] : nullptr;
}

bool s_dock_layout::visible(const s_dock_item& item) {
  return item.ctrl && item.ctrl->is_visible();
}

bool s_dock_layout::visible(const s_dock_row& row) {
  return std::any_of(row.items.begin(), row.items.end(), [](const s_dock_item& i) { return visible(i); });
}

bool s_dock_layout::visible(const s_dock_side& side) {
  return std::any_of(side.rows.begin(), side.rows.end(), [](const s_dock_row& r) { return visible(r); });
}

void s_dock_layout::add(i_gui_ctrl* ctrl, int side_no, int row, int pos, bool item_splitter, int row_min,
                        int item_min, int row_size, int item_size) {
  s_dock_side* s = side(side_no);
  if (!s)
    return;
  const s_dock_item item{item_size, item_min, item_splitter, {-1, -1, -1, -1}, ctrl};
  // A row index not held, negative included, appends a new row at the end with the given row size
  // and minimum, not one at that index; a position out of range likewise appends the item.
  if (!holds(s->rows.size(), row)) {
    s_dock_row fresh;
    fresh.size = row_size;
    fresh.minimum = row_min;
    fresh.items.push_back(item);
    s->rows.push_back(std::move(fresh));
    return;
  }
  auto& items = s->rows[size_t(row)].items;
  if (holds(items.size(), pos))
    items.insert(items.begin() + pos, item);
  else
    items.push_back(item);
}

void s_dock_layout::move(int from_side, int from_row, int from_pos, int to_side, int to_row, int to_pos) {
  s_dock_side* src = side(from_side);
  s_dock_side* dst = side(to_side);
  if (!src || !dst || !holds(src->rows.size(), from_row) ||
      !holds(src->rows[size_t(from_row)].items.size(), from_pos))
    return;
  const s_dock_item item = src->rows[size_t(from_row)].items[size_t(from_pos)];
  int erase_at = from_pos;
  if (holds(dst->rows.size(), to_row)) {
    auto& items = dst->rows[size_t(to_row)].items;
    if (holds(items.size(), to_pos)) {
      items.insert(items.begin() + to_pos, item);
      // Inserting ahead of the original in its own row shifts it right: moving from position 2 to
      // 0 in [A, B, C] gives [C, A, B, C], and index 3 is erased.
      if (src == dst && to_row == from_row && to_pos < from_pos)
        ++erase_at;
    } else {
      items.push_back(item);
    }
  } else {
    const s_dock_row& from = src->rows[size_t(from_row)];
    s_dock_row fresh;
    fresh.size = from.size;
    fresh.minimum = from.minimum;
    fresh.rect = from.rect;
    fresh.splitter = from.splitter;
    fresh.items.push_back(item);
    dst->rows.push_back(std::move(fresh)); // may move the source row: looked up again below
  }
  auto& items = src->rows[size_t(from_row)].items;
  items.erase(items.begin() + erase_at);
  // A row emptied by the move is dropped, which moves the later rows' indices down by one.
  if (items.empty())
    src->rows.erase(src->rows.begin() + from_row);
}

bool s_dock_layout::find(int side_no, i_gui_ctrl* ctrl, int* row, int* pos) const {
  const s_dock_side* s = side(side_no);
  if (!s)
    return false;
  for (size_t r = 0; r < s->rows.size(); ++r)
    for (size_t i = 0; i < s->rows[r].items.size(); ++i)
      if (s->rows[r].items[i].ctrl == ctrl) {
        *row = int(r);
        *pos = int(i);
        return true;
      }
  return false;
}

void s_dock_layout::forget(i_gui_ctrl* ctrl) {
  for (s_dock_side& s : m_sides) {
    for (s_dock_row& r : s.rows)
      std::erase_if(r.items, [ctrl](const s_dock_item& i) { return i.ctrl == ctrl; });
    // Rows left empty are dropped, so no side keeps an empty row.
    std::erase_if(s.rows, [](const s_dock_row& r) { return r.items.empty(); });
  }
}

void s_dock_layout::clear() {
  for (s_dock_side& s : m_sides)
    s.rows.clear();
  m_row_sizes.clear();
  m_item_sizes.clear();
  m_visible_rows.clear();
  m_visible_items.clear();
  m_item_bars.clear();
  m_row_bars.clear();
}

void s_dock_layout::set_item_splitter(bool on, int side_no, int row, int pos) {
  s_dock_side* s = side(side_no);
  if (s && holds(s->rows.size(), row) && holds(s->rows[size_t(row)].items.size(), pos))
    s->rows[size_t(row)].items[size_t(pos)].splitter = on;
}

void s_dock_layout::set_row_splitter(bool on, int side_no, int row) {
  s_dock_side* s = side(side_no);
  if (s && holds(s->rows.size(), row))
    s->rows[size_t(row)].splitter = on;
}

void s_dock_layout::set_dock_sizes(int top, int bottom, int left, int right) {
  m_top = top;
  m_bottom = bottom;
  m_left = left;
  m_right = right;
}

namespace {

// Resizing by a bar: `size` (at least the element's minimum) is taken from or
// given to the next element, which keeps at least its own minimum; both
// become fixed sizes. `extent` picks the rectangle's width (rows) or height
// (items); extents never laid out count as 0 and none goes below 0.
template <class T> void resize_pair(int size, T& element, T* next, int s_rect::*extent) {
  size = std::max(size, element.minimum);
  const int here = std::max(0, element.rect.*extent);
  if (next) {
    const int there = std::max(0, next->rect.*extent);
    const int bar = next->splitter ? s_dock_layout::bar_width : 0;
    int next_extent;
    // With 100 and 100 pixels now and a next element of minimum 20 behind a bar: asking 150 leaves
    // the next 200 - 6 - 150 = 44; asking 190 is cut to 200 - 20 - 6 = 174 and the next gets 26.
    if (size < here + there - next->minimum) {
      next_extent = here + there - bar - size;
    } else {
      size = here + there - next->minimum - bar;
      next_extent = next->minimum + bar;
    }
    next->rect.*extent = std::max(0, next_extent);
    // Writing the extents back as sizes makes the next layout treat both as fixed, whatever they
    // were before.
    next->size = next->rect.*extent;
  }
  size = std::max(0, size);
  element.rect.*extent = size;
  element.size = size;
}

} // namespace

void s_dock_layout::set_row_size(int size, int side_no, int row) {
  s_dock_side* s = side(side_no);
  if (!s || !holds(s->rows.size(), row))
    return;
  // The next row is the one after in the list, visible or not; the last row has none and simply
  // takes the size.
  s_dock_row* next = holds(s->rows.size(), row + 1) ? &s->rows[size_t(row) + 1] : nullptr;
  resize_pair(size, s->rows[size_t(row)], next, &s_rect::width);
  // Only this side is laid out again; the bars keep their old rectangles until update_splitters
  // runs.
  layout_side(*s);
}

void s_dock_layout::share_rows(int side_no) {
  s_dock_side* s = side(side_no);
  if (!s)
    return;
  // The bars distribute gives the visible rows before the last.
  int shown = 0, bars = 0, last_bar = 0;
  for (size_t r = 0; r < s->rows.size(); ++r) {
    if (!visible(s->rows[r]))
      continue;
    // A visible row counts a bar when it has a splitter and is not last in the side's list; the
    // last visible row's bar is taken back out below.
    last_bar = r + 1 < s->rows.size() && s->rows[r].splitter ? bar_width : 0;
    bars += last_bar;
    ++shown;
  }
  if (shown > 0) {
    // Width 301, three visible rows, the first two with splitters: share = (301 - 12) / 3 = 96, so
    // distribute gives 102, 102 and 96, and the last row takes the 1 left over. Hidden rows are
    // given the share as well.
    const int share = std::max(0, s->rect.width - (bars - last_bar)) / shown;
    for (s_dock_row& row : s->rows)
      row.size = share;
  }
  layout_side(*s);
}

void s_dock_layout::set_item_size(int size, int side_no, int row, int pos) {
  s_dock_side* s = side(side_no);
  if (!s || !holds(s->rows.size(), row) || !holds(s->rows[size_t(row)].items.size(), pos))
    return;
  s_dock_row& r = s->rows[size_t(row)];
  s_dock_item* next = holds(r.items.size(), pos + 1) ? &r.items[size_t(pos) + 1] : nullptr;
  resize_pair(size, r.items[size_t(pos)], next, &s_rect::height);
  layout_items(r);
}

void s_dock_layout::layout(int width, int height) {
  // What is left for the sides still to come. A side never takes more than
  // is left, so a window smaller than the dock sizes gives what fits.
  s_rect room{0, 0, std::max(width, 0), std::max(height, 0)};
  if (s_dock_side& s = m_sides[dock_top]; visible(s)) {
    int t = dock_size(m_top, s.rect.height);
    // room.y is still 0 here, so a top side taller than the window is halved, then cut to fit: on
    // a 100-pixel window 150 becomes 75, and 250 becomes 125, then 100.
    if (t > room.y + room.height)
      t /= 2;
    t = std::min(t, room.height);
    s.rect = {room.x, room.y, room.width, t};
    room.y += t;
    room.height -= t;
  }
  if (s_dock_side& s = m_sides[dock_bottom]; visible(s)) {
    int b = m_bottom;
    // -1 reuses the bottom side's last size; any other value is remembered as that size.
    if (b == -1)
      b = s.saved_size;
    else
      s.saved_size = b;
    b = std::max(b, 0);
    // Too tall a bottom side takes all the room left, so left, right and fill get height 0.
    if (room.height >= b) {
      s.rect = {room.x, room.y + room.height - b, room.width, b};
    } else {
      s.rect = room;
      b = room.height;
    }
    room.height -= b;
  }
  if (s_dock_side& s = m_sides[dock_left]; visible(s)) {
    int l = dock_size(m_left, s.rect.width);
    // As for the top: room.x is still 0 here, so a left side wider than the window is halved
    // before being cut to fit.
    if (l > room.x + room.width)
      l /= 2;
    l = std::min(l, room.width);
    s.rect = {room.x, room.y, l, room.height};
    room.x += l;
    room.width -= l;
  }
  if (s_dock_side& s = m_sides[dock_right]; visible(s)) {
    int r = dock_size(m_right, s.rect.width);
    // room.x + room.width is still the window's width here, so the right side is halved only past
    // that, then cut to what the left side left.
    if (r > room.x + room.width)
      r /= 2;
    r = std::min(r, room.width);
    s.rect = {room.x + room.width - r, room.y, r, room.height};
    room.width -= r;
  }
  if (s_dock_side& s = m_sides[dock_fill]; visible(s))
    s.rect = room;
  for (const e_dock_side side_no : layout_order)
    layout_side(m_sides[side_no]);
  update_splitters();
}

void s_dock_layout::layout_side(s_dock_side& side) {
  m_visible_rows.clear();
  for (s_dock_row& row : side.rows)
    if (visible(row))
      m_visible_rows.push_back(&row);
  if (m_visible_rows.empty())
    return;
  // layout_items fills its own work lists while this loop walks m_visible_rows and m_row_sizes,
  // which is why rows and items keep separate lists.
  distribute(side.rect.width, side.rows.size(), m_visible_rows, m_row_sizes);
  int x = side.rect.x;
  for (size_t i = 0; i < m_visible_rows.size(); ++i) {
    s_dock_row& row = *m_visible_rows[i];
    const int step = m_row_sizes[i];
    // Rows before the last give up their bar or gap; a row given 0 keeps 0, and the next row
    // starts `step` pixels on, bar included.
    const int width = i + 1 < m_visible_rows.size() && step != 0 ? less_bar(step, row.splitter) : step;
    row.rect = {x, side.rect.y, width, std::max(side.rect.height, 0)};
    layout_items(row);
    x += step;
  }
}

void s_dock_layout::layout_items(s_dock_row& row) {
  m_visible_items.clear();
  for (s_dock_item& item : row.items)
    if (visible(item))
      m_visible_items.push_back(&item);
  if (m_visible_items.empty())
    return;
  distribute(row.rect.height, row.items.size(), m_visible_items, m_item_sizes);
  const int width = std::max(row.rect.width, 0);
  int y = row.rect.y;
  for (size_t i = 0; i < m_visible_items.size(); ++i) {
    s_dock_item& item = *m_visible_items[i];
    const int step = m_item_sizes[i];
    const int height = i + 1 < m_visible_items.size() && step != 0 ? less_bar(step, item.splitter) : step;
    item.rect = {row.rect.x, y, width, height};
    // Each visible control is sized and then placed; hidden items keep their controls and
    // rectangles as they were.
    item.ctrl->set_size(width, height);
    item.ctrl->set_pos(row.rect.x, y);
    y += step;
  }
}

void s_dock_layout::update_splitters() {
  m_item_bars.clear();
  m_row_bars.clear();
  for (const e_dock_side side_no : layout_order)
    build_bars(side_no, m_sides[side_no]);
}

void s_dock_layout::build_bars(e_dock_side side_no, s_dock_side& side) {
  // Row bars: left of every visible row after the first that has a width
  // and a splitter, given to the visible row before it.
  int before = -1;
  for (size_t r = 0; r < side.rows.size(); ++r) {
    const s_dock_row& row = side.rows[r];
    if (!visible(row))
      continue;
    // A row squeezed to width 0 gets no bar even with a splitter; the bar sits in the 6 pixels
    // just left of the row's x.
    if (before >= 0 && row.rect.width != 0 && row.splitter)
      m_row_bars.push_back({{row.rect.x - bar_width, row.rect.y, bar_width, row.rect.height},
                            side_no,
                            before,
                            -1,
                            side.rows[size_t(before)].rect.width});
    before = int(r);
  }
  // Item bars: above every visible item after a row's first likewise.
  for (size_t r = 0; r < side.rows.size(); ++r) {
    const s_dock_row& row = side.rows[r];
    int above = -1;
    for (size_t i = 0; i < row.items.size(); ++i) {
      const s_dock_item& item = row.items[i];
      if (!visible(item))
        continue;
      // Likewise an item of height 0 gets no bar; `above` starts again for each row, so no bar
      // joins items of different rows.
      if (above >= 0 && item.rect.height != 0 && item.splitter)
        m_item_bars.push_back({{item.rect.x, item.rect.y - bar_width, item.rect.width, bar_width},
                               side_no,
                               int(r),
                               above,
                               row.items[size_t(above)].rect.height});
      above = int(i);
    }
  }
}

const s_dock_bar* s_dock_layout::bar_at(const s_point& p) const {
  using container = s_gui_container<i_gui_ctrl>;
  // The returned pointer points into a bar list and stays valid only until the next
  // update_splitters or clear.
  for (const s_dock_bar& bar : m_item_bars)
    if (container::contains(bar.rect, p))
      return &bar;
  for (const s_dock_bar& bar : m_row_bars)
    if (container::contains(bar.rect, p))
      return &bar;
  return nullptr;
}

} // namespace s_core::s_gui
