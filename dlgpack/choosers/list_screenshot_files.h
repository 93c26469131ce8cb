#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dlgpack/choosers/folder_chooser.h"
#include "dlgpack/framework/ui_hand_over.h"
#include "platform/gdi_bitmap.h"
#include "shared/i_theme_mgr.h"

namespace s_core::s_resources {
class i_language;
}

namespace s_core::s_dlgpack {

// A screenshot file: the date its name gives (all 0 unless the name follows
// the screenshots' naming "DDMM-hhmm-ss.jpg"), its path, and once listed its
// date text, row and thumbnail.
struct s_screenshot_entry {
  uint8_t day = 0, month = 0, hour = 0, minute = 0, second = 0;
  std::wstring path;
  std::wstring date_text;
  int row = -1;
  int image = -1;
};

// The date of a screenshot's file name (after its last separator): a name
// of exactly 16 characters whose five fields are two decimal digits each;
// any other name leaves the date at 0.
void parse_screenshot_name(const std::wstring& path, s_screenshot_entry& entry);

// The screenshot chooser: the pictures ("*.jpg") of a folder as thumbnails
// (100 x 73) with their date, the latest first (by month, day, hour,
// minute, second); chosen with OK or a double click, deleted after a
// question. A picture is listed once its thumbnail has arrived, so one
// that cannot be loaded is not listed; each listed one is told to the
// application's listener.
//
// Thumbnails arrive on the theme manager's loader thread: the callback
// copies the picture and hands it to the UI thread, which alone touches the
// entries, the image list and the rows (s_ui_hand_over). An arrival whose
// file is no longer listed (the list was cleared meanwhile) is dropped.
class CListScreenShotFiles final : public s_folder_chooser, public s_resources::i_callback_bitmap_loader {
public:
  static constexpr int template_id = 7197;
  static constexpr int id_list = 7229;
  static constexpr int thumbnail_width = 100;
  static constexpr int thumbnail_height = 73;

  ~CListScreenShotFiles();

  // Lets the entries' pictures and the kept manager go; the windows are
  // gone, and the application's listener is not told.
  void release_theme();
  void set_listener(s_gui::i_file_desc_listener* listener) override { m_listener = listener; }
  void open_folder(const wchar_t* folder) override;
  void clear() override;
  void update_texts(s_resources::i_language* language);
  // Fires s_screenshots_dlgt with 0.
  void on_close_command() override;

  void on_file_name(const wchar_t* path) override;
  void on_double_click() override { choose(); }
  void on_command(int id) override;
  void on_bitmap_loaded(const wchar_t* path, s_resources::i_bitmap_resource* picture, int width, int height,
                        const s_resources::s_bitmap_error* error) override;

  const std::vector<s_screenshot_entry>& entries() const { return m_entries; }

private:
  void init() override;
  void destroy() override;
  // The first manager given is kept (with a reference) until release_theme.
  void theme_changed(s_resources::i_theme_mgr* manager) override;
  void on_thumbnail(const std::wstring& path, const s_platform::s_dib& picture);
  // Lets every requested picture go and empties the entries.
  void forget_entries();
  void fill_list();
  int selected_entry() const;
  void choose();

  s_gui::i_file_desc_listener* m_listener = nullptr;
  s_resources::i_theme_mgr* m_theme = nullptr;
  std::vector<s_screenshot_entry> m_entries;
  // The entries in row order.
  std::vector<size_t> m_rows;
  int m_thumbnails = 0; // arrived since the last open_folder
  std::wstring m_delete_ask = L"loc_screenshot_delete_ask";
  s_ui_hand_over m_hand_over;
};

} // namespace s_core::s_dlgpack
