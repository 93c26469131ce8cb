/*
 * Lists the screenshots of a folder as thumbnails dated from their file names. open_folder has the
 * main controller report every "*.jpg" file to on_file_name, which parses the date, then asks the
 * kept theme manager for a thumbnail of each entry. on_bitmap_loaded copies each arrived picture
 * over to the UI thread through m_hand_over, where on_thumbnail stores it in the image list and
 * fill_list adds its row and re-sorts. m_rows maps a row to its entry and each entry's row maps
 * back; forget_entries lets the pictures go before the entries are dropped.
 */
#include "dlgpack/choosers/list_screenshot_files.h"

#include <algorithm>
#include <tuple>

#include "dlgpack/framework/texts.h"
#include "platform/wformat.h"
#include "shared/control_delegates.h"
#include "shared/i_bitmap_resource.h"

namespace s_core::s_dlgpack {
namespace {

// "DDMM-hhmm-ss.jpg": where the five two-digit fields begin.
constexpr size_t name_length = 16;
// Offsets into "DDMM-hhmm-ss.jpg": "2503-1412-07.jpg" gives day 25, month 3, hour 14, minute 12,
// second 7.
constexpr size_t field_at[5] = {0, 2, 5, 7, 10};

bool two_digits(const std::wstring& name, size_t at, uint8_t& out) {
  const wchar_t a = name[at], b = name[at + 1];
  if (a < L'0' || a > L'9' || b < L'0' || b > L'9')
    return false;
  // Digits are not range-checked: "99" in the month field is kept as 99.
  out = uint8_t((a - L'0') * 10 + (b - L'0'));
  return true;
}

} // namespace

void parse_screenshot_name(const std::wstring& path, s_screenshot_entry& entry) {
  const std::wstring name = file_name_of(path);
  uint8_t fields[5] = {};
  // Fields are parsed into a local array first, so a name failing at any field leaves the entry's
  // date all 0, never partly set.
  if (name.size() != name_length)
    return;
  for (size_t i = 0; i < 5; ++i)
    if (!two_digits(name, field_at[i], fields[i]))
      return;
  entry.day = fields[0];
  entry.month = fields[1];
  entry.hour = fields[2];
  entry.minute = fields[3];
  entry.second = fields[4];
}

CListScreenShotFiles::~CListScreenShotFiles() {
  release_theme();
}

void CListScreenShotFiles::init() {
  m_hand_over.attach(view());
}

void CListScreenShotFiles::destroy() {
  m_hand_over.detach();
}

void CListScreenShotFiles::theme_changed(s_resources::i_theme_mgr* manager) {
  // Only the first manager is kept; later ones are ignored until release_theme lets it go.
  if (m_theme || !manager)
    return;
  manager->add_ref();
  m_theme = manager;
}

void CListScreenShotFiles::release_theme() {
  forget_entries(); // no thumbnail of a kept picture may come after
  safe_release(m_theme);
}

void CListScreenShotFiles::on_file_name(const wchar_t* path) {
  if (!path)
    return;
  s_screenshot_entry entry;
  entry.path = path;
  parse_screenshot_name(entry.path, entry);
  m_entries.push_back(std::move(entry));
}

void CListScreenShotFiles::open_folder(const wchar_t* folder) {
  m_folder = folder ? folder : L"";
  // Image indices start again at 0; the entries are not cleared here, so a new folder follows
  // clear.
  m_thumbnails = 0;
  if (m_main)
    m_main->find_files(m_folder.c_str(), L"*.jpg", this);
  // An answer given at once is queued like the others: the entries stay.
  if (m_theme)
    for (const s_screenshot_entry& entry : m_entries)
      m_theme->request_picture(entry.path.c_str(), this, thumbnail_width, thumbnail_height);
}

void CListScreenShotFiles::forget_entries() {
  if (m_theme)
    for (const s_screenshot_entry& entry : m_entries)
      m_theme->release_picture(entry.path.c_str());
  m_entries.clear();
  m_rows.clear();
}

void CListScreenShotFiles::clear() {
  forget_entries();
  if (view())
    view()->set_icon_rows(id_list, {});
  if (m_listener)
    m_listener->on_clear();
}

// Loader thread (or this one, for a picture held already).
void CListScreenShotFiles::on_bitmap_loaded(const wchar_t* path, s_resources::i_bitmap_resource* picture, int,
                                            int, const s_resources::s_bitmap_error* error) {
  // A failed load, a missing picture or bitmap, or a null path is dropped here, so its entry never
  // gets a row.
  if ((error && error->code != 0) || !picture || !picture->hbitmap() || !path)
    return;
  // The path and a copy of the bitmap are captured, so the UI-thread step touches nothing of the
  // loader's after this returns.
  m_hand_over.post(
      [this, file = std::wstring(path), copy = *picture->hbitmap()] { on_thumbnail(file, copy); });
}

void CListScreenShotFiles::on_thumbnail(const std::wstring& path, const s_platform::s_dib& picture) {
  const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&](const s_screenshot_entry& e) { return e.path == path; });
  if (entry == m_entries.end() || !view())
    return;
  // The next image slot goes to this picture; entry.image marks it ready for fill_list.
  view()->set_image(id_list, m_thumbnails, picture);
  entry->image = m_thumbnails++;
  fill_list();
}

// New rows for the entries whose thumbnail has arrived, then every row in
// date order, the latest first (the year is not in the name).
void CListScreenShotFiles::fill_list() {
  // The selected entry is remembered before re-sorting, so the selection follows that file to its
  // new row.
  const int selected = selected_entry();
  for (size_t i = 0; i < m_entries.size(); ++i) {
    s_screenshot_entry& entry = m_entries[i];
    // Entries already listed, or still without a thumbnail, are skipped.
    if (entry.row >= 0 || entry.image < 0)
      continue;
    // Day first: the example name above shows as "25/03 14:12:07".
    entry.date_text =
        s_platform::format_wide(32, L"%.2d/%.2d %.2d:%.2d:%.2d", int(entry.day), int(entry.month),
                                int(entry.hour), int(entry.minute), int(entry.second));
    entry.row = int(m_rows.size());
    m_rows.push_back(i);
    if (m_listener)
      m_listener->on_file_desc(entry.path.c_str(), entry.date_text.c_str());
  }
  auto when = [this](size_t i) {
    const s_screenshot_entry& e = m_entries[i];
    return std::make_tuple(e.month, e.day, e.hour, e.minute, e.second);
  };
  // Tuples compare month first, so with no year 31/12 always lists above 01/01; equal dates keep
  // their listing order.
  std::stable_sort(m_rows.begin(), m_rows.end(), [&](size_t a, size_t b) { return when(a) > when(b); });
  std::vector<s_dialogs::s_icon_row> rows;
  for (size_t r = 0; r < m_rows.size(); ++r) {
    s_screenshot_entry& entry = m_entries[m_rows[r]];
    // Each entry's row is set again after the sort, which the reselect below uses.
    entry.row = int(r);
    rows.push_back({entry.date_text, entry.image});
  }
  view()->set_icon_rows(id_list, rows);
  if (selected >= 0)
    view()->select(id_list, m_entries[size_t(selected)].row);
}

int CListScreenShotFiles::selected_entry() const {
  const int row = view() ? view()->selection(id_list) : -1;
  // The list row goes through m_rows to an entry index; an out-of-range row gives -1.
  return row >= 0 && size_t(row) < m_rows.size() ? int(m_rows[size_t(row)]) : -1;
}

void CListScreenShotFiles::update_texts(s_resources::i_language* language) {
  m_delete_ask = text_of(language, "loc_screenshot_delete_ask");
  m_error_format = text_of(language, "loc_error_cannot_delete_file");
  if (!view())
    return;
  view()->set_text(s_dialogs::id_ok, text_of(language, "loc_btn_ok"));
  view()->set_text(id_delete, text_of(language, "loc_btn_delete"));
  view()->set_title(text_of(language, "loc_list_of_files"));
}

void CListScreenShotFiles::on_command(int id) {
  if (id == s_dialogs::id_ok) {
    choose();
  } else if (id == id_delete && can_act()) {
    if (const int entry = selected_entry(); entry >= 0)
      delete_file(m_entries[size_t(entry)].path, m_delete_ask);
  }
}

void CListScreenShotFiles::choose() {
  if (!can_act())
    return;
  if (const int entry = selected_entry(); entry >= 0)
    report_choice(m_entries[size_t(entry)].path);
}

void CListScreenShotFiles::on_close_command() {
  // Nothing is fired before the delegates and the main controller are there.
  if (m_ctrl && m_main)
    m_ctrl->s_screenshots_dlgt.invoke(0);
}

} // namespace s_core::s_dlgpack
