#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rigtune/pages/basic_page.h"
#include "rigtune/pages/links_page.h"
#include "rigtune/pages/network_pages.h"
#include "rigtune/pages/nmea_page.h"
#include "rigtune/pages/transceivers_page.h"

namespace s_core::s_rigtune {

// The utility's property sheet: six pages in a list, and what Apply and OK
// do. Apply has the Basic, Merovax and Network pages write their controls
// into the core and then saves the configuration; a page that refuses a
// value keeps anything from being saved until it is put right. Apply is
// offered while the sheet differs from the file: while what a save would
// write now, those pages' acceptable values staged, differs from what the
// file held at the start or the last save wrote, or while one of their
// values is not acceptable. A save that fails (the core has told the user
// why) leaves the sheet open and different from the file, so the work can
// be saved once the cause is mended.
class s_property_sheet {
public:
  static constexpr wchar_t caption[] = L"Zorvik Verader Adudidodudor";
  // The Sensors page: the NMEA page on a tab of its own inside it.
  static constexpr int sensors_template = 133;

  struct s_entry {
    int template_id;
    const wchar_t* title;
    s_sheet_page* page;
    int hosted_template; // the page's controls sit in this resource inside it; 0 for none
  };

  s_property_sheet(s_main_tuner& core, i_dialog_runner& runner, s_password_store& passwords,
                   const std::wstring& program_folder);

  const std::vector<s_entry>& pages() const { return m_pages; }

  // Whether Apply is offered. It stages the written pages' controls.
  bool modified();
  // Called whenever a page changed something the sheet may save.
  void on_modified(std::function<void()> listener);

  // The index of the page that refused a value (nothing was saved), or -1
  // (saved, or the save failed and the marks stay).
  int apply();
  // Answers a question with Yes (true) or No.
  using t_ask = std::function<bool(const std::wstring& text, const std::wstring& caption)>;
  // True when the sheet ends. A refused value keeps it open (`refused` gets
  // the page's index); otherwise the user is asked whether to save, and a
  // save that fails keeps it open too (`refused` -1). Not saving ends as
  // cancel() does, without asking about the unsaved work again.
  bool ok(const t_ask& ask, int& refused);

  // Transceivers that moved where the file could not follow them are asked
  // about when the sheet ends unsaved: Yes writes the moves alone, and one
  // the file still cannot take is said (`tell`) and keeps the sheet open;
  // No leaves the file with the old addresses. A question ended unanswered
  // (a stop signal ends the boxes) keeps the moves for the end of the run,
  // which writes them (run_utility).
  using t_answer = std::function<std::optional<bool>(const std::wstring& text, const std::wstring& caption)>;
  using t_tell = std::function<void(const std::wstring& text)>;
  void set_moves_prompt(t_answer ask, t_tell tell);
  // True when the sheet ends by Cancel (Escape and the close box too).
  // Work the file does not hold yet is asked about first: No keeps the
  // sheet open; Yes, or a question nobody answered, goes on unsaved.
  bool cancel();
  static constexpr wchar_t unsaved_caption[] = L"Unsaved changes";

private:
  // The sheet ends without saving: the moves the file lacks are asked
  // about. True when it ends.
  bool leave_unsaved();
  // The pages whose controls reach the core only when staged or applied.
  std::array<s_sheet_page*, 3> written_pages();
  int write_pages();
  bool save();

  s_main_tuner& m_core;
  t_answer m_ask_moves;
  t_tell m_tell;
  s_basic_page m_basic;
  s_links_page m_links;
  s_transceivers_page m_transceivers;
  s_nmea_page m_nmea;
  s_network_page m_network;
  s_merovax_page m_merovax;
  std::vector<s_entry> m_pages;
};

} // namespace s_core::s_rigtune
