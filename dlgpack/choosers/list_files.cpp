#include "dlgpack/choosers/list_files.h"

#include <algorithm>

#include "dlgpack/choosers/name_order.h"
#include "dlgpack/choosers/short_name.h"
#include "dlgpack/framework/texts.h"
#include "platform/decimal_text.h"
#include "platform/wformat.h"
#include "shared/control_delegates.h"
#include "shared/i_device.h"
#include "shared/s_variant.h"

namespace s_core::s_dlgpack {
namespace {

constexpr const char* heading_keys[] = {"loc_filename", "loc_begin_time", "loc_duration", "loc_version",
                                        "loc_size"};

// The player's text answer to a query about the file of `path`; nothing
// when it answers another kind or refuses.
std::optional<std::wstring> ask_text(s_devices::i_device& player, const wchar_t* name,
                                     const std::wstring& path) {
  s_variant value;
  value.set_wstring(path.c_str());
  if (!player.get_param(name, &value) || value.kind != var_wstring)
    return std::nullopt;
  return std::wstring(value.value.ws ? value.value.ws : L"");
}

// The list's font in pixels, about as wide as an 8-point dialog font, so
// that every column of a row fits the docked column whole at 1280x1024,
// whatever font the desktop gives dialogs.
constexpr int list_font_pixels = 12;
const wchar_t* const list_font_face = L"DejaVu Sans";

// The characters of a name the list shows: with the other columns whole,
// a longer name would not fit the docked column at 1280x1024. The whole
// name shows while the pointer rests on its row.
constexpr size_t name_limit = 16;

} // namespace

void CListFiles::init() {
  view()->set_font(id_list, {list_font_face, list_font_pixels, false});
  show_rows();
}

// The player tells sizes in megabytes; from a gigabyte on, a size is shown in
// gigabytes with the pack's unit, as short as a size in megabytes.
std::wstring CListFiles::size_text(const std::wstring& megabytes) const {
  const double mb = s_platform::decimal_to_double(megabytes);
  if (mb < 1024.0)
    return megabytes;
  return s_platform::format_checked(64, m_gigabytes.c_str(), L"s",
                                    s_platform::fixed_decimal_text(mb / 1024.0, 2).c_str());
}

void CListFiles::connect_delegates(s_gui::s_gui_sounder_delegates*, s_gui::s_gui_ctrl_delegates* ctrl) {
  m_ctrl = ctrl;
}

void CListFiles::disconnect_delegates(s_gui::s_gui_sounder_delegates*, s_gui::s_gui_ctrl_delegates*) {
  m_ctrl = nullptr;
}

void CListFiles::load(const wchar_t* folder, i_main* main) {
  m_folder = folder ? folder : L"";
  m_main = main;
}

void CListFiles::on_file_name(const wchar_t* path) {
  if (path)
    m_found.emplace_back(path);
}

void CListFiles::fill_from_player(s_devices::i_device* player) {
  m_rows.clear();
  m_row_tips.clear();
  m_row_paths.clear();
  m_found.clear();
  if (player && m_main) {
    for (unsigned index = 0; index <= 255; ++index) {
      s_variant extension;
      extension.set_uchar((unsigned char)index);
      if (!player->get_param(L"get_extension", &extension) || extension.kind != var_wstring)
        break;
      const std::wstring mask = L"*." + std::wstring(extension.value.ws ? extension.value.ws : L"");
      const size_t before = m_found.size();
      m_main->find_files(m_folder.c_str(), mask.c_str(), this);
      std::stable_sort(m_found.begin() + long(before), m_found.end(), by_name);
    }
  }
  // Each file is looked at by its path: the player's chosen file (one being
  // read or played while the chooser is open again) stays as it is.
  for (const std::wstring& path : m_found) {
    s_variant check;
    check.set_wstring(path.c_str());
    if (!player->get_param(L"is_right_file", &check))
      continue;
    // The name within the folder, without the dot and a three-letter extension.
    std::wstring name = path.compare(0, m_folder.size(), m_folder) == 0 ? path.substr(m_folder.size()) : path;
    name.resize(name.size() >= 4 ? name.size() - 4 : 0);
    // Date and time, without the brackets round the time: the room is the
    // docked column's.
    std::wstring begin = ask_text(*player, L"get_date_create", path).value_or(L"");
    if (const auto time = ask_text(*player, L"get_time_begin", path))
      begin += L" " + *time;
    // A file whose writer never finished it, when the player cannot tell how
    // long it lasted.
    std::wstring duration = ask_text(*player, L"get_duration", path).value_or(L"");
    if (duration.empty())
      duration = m_unfinished;
    const std::wstring shown = shortened_name(name, name_limit);
    m_row_tips.push_back(shown == name ? std::wstring() : name);
    m_rows.push_back({shown, begin, duration, ask_text(*player, L"get_version", path).value_or(L""),
                      size_text(ask_text(*player, L"get_size", path).value_or(L""))});
    m_row_paths.push_back(path);
  }
  show_rows();
}

void CListFiles::update_texts(s_resources::i_language* language) {
  for (size_t i = 0; i < m_headings.size(); ++i)
    m_headings[i] = text_of(language, heading_keys[i]);
  m_unfinished = text_of(language, "loc_unfinished");
  m_gigabytes = text_of(language, "loc_size_gb");
  if (!view())
    return;
  view()->set_text(s_dialogs::id_ok, text_of(language, "loc_btn_ok"));
  view()->set_text(id_delete, text_of(language, "loc_btn_delete"));
  view()->set_title(text_of(language, "loc_list_of_files"));
  show_rows();
}

// Columns as wide as the wider of their texts and their headings.
void CListFiles::show_rows() {
  if (!view())
    return;
  view()->set_columns(id_list, m_headings);
  // When the docked column is too narrow for every column, the name gives
  // up room (it is whole on its row's tip, and the begin time beside it
  // tells two recordings apart); the times, version and size are never cut.
  view()->set_yielding_column(id_list, 0);
  view()->set_kept_columns(id_list, {1, 2, 3, 4});
  view()->set_rows(id_list, m_rows);
  view()->set_row_tips(id_list, m_row_tips);
}

void CListFiles::on_command(int id) {
  if (id == s_dialogs::id_ok)
    choose();
}

void CListFiles::choose() {
  if (!view())
    return;
  const int row = view()->selection(id_list);
  if (row < 0 || size_t(row) >= m_row_paths.size() || !m_ctrl)
    return;
  m_ctrl->s_choosed_file_dlgt.invoke(m_row_paths[size_t(row)].c_str());
  view()->drop_focus();
}

void CListFiles::on_close_command() {
  if (m_ctrl)
    m_ctrl->s_listfiles_dlgt.invoke(false);
}

} // namespace s_core::s_dlgpack
