// The three file choosers: what they list and how, what they report, and
// what they refuse.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>

#include "dlgpack/choosers/list_files.h"
#include "dlgpack/choosers/list_profiles_files.h"
#include "dlgpack/choosers/list_screenshot_files.h"
#include "dlgpack/framework/subscribe.h"
#include "dlgpack/tests/fakes.h"
#include "platform/wxdialogs/column_fit.h"
#include "shared/control_delegates.h"
#include "tests/support/fake_dialog_view.h"
#include "tests/support/fake_theme_mgr.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_test::e_icon;
using s_core::s_test::s_fake_view;
using testing::ElementsAre;

namespace {

// What the choosers report through the control bundle, as text.
struct s_reports {
  // Every report is appended as one line of text in arrival order, so a test compares the whole
  // sequence with ElementsAre and sees both order and duplicates.
  std::vector<std::wstring> events;
  void chosen(const wchar_t* path) { events.push_back(L"chosen " + std::wstring(path)); }
  void saved(const wchar_t* path, const wchar_t* password) {
    // The password is wrapped in single quotes so that an empty password still shows, as '',
    // instead of vanishing from the line.
    events.push_back(L"saved " + std::wstring(path) + L" '" + password + L"'");
  }
  // The unsigned char is promoted to int by std::to_wstring, so a hidden chooser reads "profiles
  // 0" and not a control character.
  void profiles(unsigned char show) { events.push_back(L"profiles " + std::to_wstring(show)); }
  void screenshots(unsigned char show) { events.push_back(L"screenshots " + std::to_wstring(show)); }
  // The bool is printed as a number too, giving "list 0" or "list 1".
  void list(bool show) { events.push_back(L"list " + std::to_wstring(show)); }

  // Binds the bundle's five delegates to the five recorders above, one each, by member pointer on
  // this object.
  void listen(s_gui::s_gui_ctrl_delegates& ctrl) {
    using r = s_reports;
    subscribe(ctrl.s_choosed_file_dlgt, this, &r::chosen);
    subscribe(ctrl.s_save_curr_profile_dlgt, this, &r::saved);
    subscribe(ctrl.s_profile_dlgt, this, &r::profiles);
    subscribe(ctrl.s_screenshots_dlgt, this, &r::screenshots);
    subscribe(ctrl.s_listfiles_dlgt, this, &r::list);
  }
};

// ---- The record-file chooser.

class play_files : public testing::Test {
protected:
  play_files() {
    chooser.open(view);
    chooser.load(L"/rec/", &main);
    chooser.connect_delegates(nullptr, &ctrl);
    reports.listen(ctrl);
  }
  // Closes the view at the end of every test, while the chooser it was built on still exists.
  ~play_files() override { view.close(); }

  // Reads cell c of every row in the order shown; row.at throws if a row has fewer cells, which
  // fails the test instead of reading past the row.
  std::vector<std::wstring> column(int c) {
    std::vector<std::wstring> out;
    for (const auto& row : view[CListFiles::id_list].rows)
      out.push_back(row.at(size_t(c)));
    return out;
  }

  s_test::s_fake_main main;
  s_test::s_fake_player player;
  CListFiles chooser;
  // Built with a pointer to chooser, so chooser must be declared above it: members are constructed
  // in declaration order.
  s_fake_view view{&chooser};
  s_gui::s_gui_ctrl_delegates ctrl;
  s_reports reports;
};

TEST_F(play_files, lists_the_files_the_player_accepts_extension_by_extension) {
  // "c.txt" matches no extension and "refused.kvr" has no entry in player.playable, so neither is
  // listed and three rows remain.
  main.folders[L"/rec/"] = {L"2503-1405-09.ech", L"a.kvr", L"b.ech", L"c.txt", L"refused.kvr"};
  // One search is made per extension, in this order, and rows come grouped the same way, sorted by
  // name within a group: "a" first, then "2503-1405-09" before "b".
  player.extensions = {L"kvr", L"ech"};
  player.playable[L"/rec/a.kvr"] = {L"01-02-2026", L"10:00:00", L"00:05:00", L"KVR(E)", L"1.500"};
  // An empty time leaves the date alone in column 1, with no trailing space.
  player.playable[L"/rec/b.ech"] = {L"02-02-2026", L"", L"00:01:00", L"ECH", L"0.100", false};
  // An empty size stays an empty cell in column 4.
  player.playable[L"/rec/2503-1405-09.ech"] = {L"25-03-2026", L"14:05:09", L"", L"ECH", L""};
  player.file_name = L"/rec/a.kvr"; // being played
  chooser.fill_from_player(&player);
  EXPECT_EQ(player.file_name, L"/rec/a.kvr") << "each file is looked at by its path; the one played stays";
  EXPECT_THAT(main.searches, ElementsAre(L"/rec/*.kvr", L"/rec/*.ech"));
  // Column 0 shows the name without its folder and extension.
  EXPECT_THAT(column(0), ElementsAre(L"a", L"2503-1405-09", L"b"));
  // Column 1 joins the date and the time with one space.
  EXPECT_THAT(column(1), ElementsAre(L"01-02-2026 10:00:00", L"25-03-2026 14:05:09", L"02-02-2026"));
  EXPECT_THAT(column(4), ElementsAre(L"1.500", L"", L"0.100"));

  // The row shown, not the row found, is reported.
  view.click_row(CListFiles::id_list, 2);
  // The OK button and the double click both report row 2 as shown, which holds b.ech; each also
  // drops the focus once, hence focus_drops is 2.
  view.click(s_dialogs::id_ok);
  chooser.on_double_click();
  EXPECT_THAT(reports.events, ElementsAre(L"chosen /rec/b.ech", L"chosen /rec/b.ech"));
  EXPECT_EQ(view.focus_drops, 2);

  // Filling again starts afresh.
  player.extensions = {};
  // With no extensions no search is made, and the rows left from the last fill are cleared, not
  // kept.
  chooser.fill_from_player(&player);
  EXPECT_TRUE(view[CListFiles::id_list].rows.empty());
}

// A name too long for the docked column beside the others is shortened
// in its middle, whole while the pointer rests on its row; the other
// columns and the names within the limit stay as they are, and the file
// chosen is the whole one.
TEST_F(play_files, a_long_name_is_shortened_and_whole_on_its_rows_tip) {
  // 79 letters plus the 13-character suffix make a 92-character name without its extension.
  const std::wstring long_name(79, L'n');
  const std::wstring long_file = long_name + L"-1217-1430-05";
  // By name this file sorts last, since 'n' follows the digits, so it is row 2.
  main.folders[L"/rec/"] = {L"1217-1400-00.kvr", long_file + L".kvr", L"1217-1500-00.kvr"};
  player.extensions = {L"kvr"};
  for (const std::wstring& f : main.folders[L"/rec/"])
    player.playable[L"/rec/" + f] = {L"17-12-26", L"14:00:00", L"01:00:00", L"KVR(E)", L"12.500"};
  chooser.fill_from_player(&player);
  ASSERT_EQ(view[CListFiles::id_list].rows.size(), 3u);
  const std::wstring shown = column(0)[2];
  EXPECT_LT(shown.size(), long_file.size());
  // The last 12 characters survive, so the shortening removes text from the middle and never from
  // the tail.
  EXPECT_EQ(shown.substr(shown.size() - 12), L"1217-1430-05") << "its date and time stay";
  EXPECT_THAT(column(0), ElementsAre(L"1217-1400-00", L"1217-1500-00", shown));
  // Rows that fit get an empty tip; the shortened row's tip holds the whole name, still without
  // folder or extension.
  EXPECT_THAT(view[CListFiles::id_list].row_tips, ElementsAre(L"", L"", long_file));
  EXPECT_THAT(column(2), ElementsAre(L"01:00:00", L"01:00:00", L"01:00:00"));
  EXPECT_THAT(column(4), ElementsAre(L"12.500", L"12.500", L"12.500"));
  view.click_row(CListFiles::id_list, 2);
  view.click(s_dialogs::id_ok);
  // The report carries the whole path and extension, not the shortened text.
  EXPECT_THAT(reports.events, ElementsAre(L"chosen /rec/" + long_file + L".kvr"));
}

// The docked column over generated name lengths and widths: whenever it
// holds the begin time, duration, version and size beside the name's
// heading, those stay whole, and the name gives up what does not fit, down
// to its heading. Texts are measured as a fixed-pitch font would draw them.
RC_GTEST_FIXTURE_PROP(play_files, the_name_gives_up_room_and_the_other_columns_stay_whole, ()) {
  // rapidcheck's inRange excludes its upper bound, so lengths run from 1 to 199 and names from 14
  // to 212 characters.
  const size_t length = *rc::gen::inRange<size_t>(1, 200);
  const std::wstring name = std::wstring(length, L'n') + L"-1217-1430-05";
  main.folders[L"/rec/"] = {L"1217-1400-00.kvr", name + L".kvr"};
  player.extensions = {L"kvr"};
  for (const std::wstring& f : main.folders[L"/rec/"])
    player.playable[L"/rec/" + f] = {L"17-12-2026", L"14:00:00", L"01:00:00", L"KVR(E)", L"1023.500"};
  s_test::s_fake_language language;
  language.texts = {{"loc_filename", L"File name"},
                    {"loc_begin_time", L"Begin time"},
                    {"loc_duration", L"Duration"},
                    {"loc_version", L"Version"},
                    {"loc_size", L"Size"}};
  // Texts are set before filling so that all five headings exist when they are read below.
  chooser.update_texts(&language);
  chooser.fill_from_player(&player);
  const s_fake_view::s_control& list = view[CListFiles::id_list];
  RC_ASSERT(list.headings.size() == 5u);
  // Fixed pitch of 7 per character plus 12 of padding: the heading "Size" needs 4*7+12 = 40, the
  // cell "1023.500" needs 8*7+12 = 68, so the size column wants 68.
  const auto width = [](const std::wstring& text) { return int(text.size()) * 7 + 12; };
  std::vector<int> wanted, floors;
  // A column's floor is its heading's width; what it wants is the widest of its heading and all
  // its cells.
  for (size_t c = 0; c < 5; ++c) {
    floors.push_back(width(list.headings[c]));
    wanted.push_back(floors.back());
    for (const auto& row : list.rows)
      wanted.back() = std::max(wanted.back(), width(row.at(c)));
  }
  // Sum of what columns 1 to 4 want, the part that must stay whole.
  const int others = std::accumulate(wanted.begin() + 1, wanted.end(), 0);
  // The room ranges from just enough for those columns plus the name's floor up to 39 beyond all
  // that is wanted, so some runs need no shortening at all.
  const int room = *rc::gen::inRange(others + floors[0], others + wanted[0] + 40);
  const std::vector<int> fitted =
      s_dialogs::fit_column_widths(wanted, floors, room, list.yielding_column, list.kept_columns);
  for (size_t c = 1; c < 5; ++c)
    RC_ASSERT(fitted[c] == wanted[c]);
  RC_ASSERT(fitted[0] >= floors[0]);
  // The fitted widths never exceed the room, whether or not the name had to shrink.
  RC_ASSERT(std::accumulate(fitted.begin(), fitted.end(), 0) <= room);
}

// The folder's files by name, as a Windows folder lists them (letters of
// either case alike), whatever order the file system gives; a file whose
// duration the player cannot tell (its writer never finished it) says so.
TEST_F(play_files, lists_by_name_and_tells_an_unfinished_file) {
  // The order given here is neither by name nor its reverse, so the sort has to be the chooser's
  // own.
  main.folders[L"/rec/"] = {L"b.kvr", L"0612-1005-33.kvr", L"C.kvr", L"a.kvr", L"0101-0000-01.kvr"};
  player.extensions = {L"kvr"};
  for (const wchar_t* f : {L"/rec/a.kvr", L"/rec/b.kvr", L"/rec/C.kvr", L"/rec/0101-0000-01.kvr"})
    player.playable[f] = {L"01-02-2026", L"10:00:00", L"00:05:00", L"KVR(E)", L"1.500"};
  player.playable[L"/rec/0612-1005-33.kvr"] = {L"06-12-2026", L"10:05:33", L"", L"KVR(E)", L"0.300"};
  s_test::s_fake_language language;
  // A language with no texts renders each key as "T:" plus the key, as the headings test shows;
  // that is how the unfinished duration is recognised below.
  chooser.update_texts(&language);
  chooser.fill_from_player(&player);
  // Digits sort before letters and "C" comes after "b"; plain wchar_t order would put "C" (0x43)
  // before "a" (0x61), so the comparison ignores case.
  EXPECT_THAT(column(0), ElementsAre(L"0101-0000-01", L"0612-1005-33", L"a", L"b", L"C"));
  EXPECT_THAT(column(2),
              ElementsAre(L"00:05:00", L"T:loc_unfinished", L"00:05:00", L"00:05:00", L"00:05:00"));
}

// Sizes the player tells in megabytes are shown so up to a gigabyte, and in
// gigabytes with the pack's unit from there on, as short.
TEST_F(play_files, sizes_from_a_gigabyte_on_are_shown_in_gigabytes) {
  // The limit is 1024 megabytes, and gigabytes get two decimals: 1024.000/1024 gives 1.00,
  // 3814.697/1024 is about 3.7253 and gives 3.73, 51200.000/1024 gives 50.00, while 1023.999 stays
  // as told.
  const std::pair<const wchar_t*, const wchar_t*> sizes[] = {
      {L"0.188", L"0.188"},
      {L"1023.999", L"1023.999"},
      {L"1024.000", L"T:loc_size_gb[1.00]"},
      {L"3814.697", L"T:loc_size_gb[3.73]"},
      {L"", L""},
      {L"51200.000", L"T:loc_size_gb[50.00]"},
  };
  // The names f0 to f5 have a single digit each, so name order equals table order and column 4
  // lines up with the table.
  player.extensions = {L"kvr"};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    const std::wstring name = L"f" + std::to_wstring(i) + L".kvr";
    main.folders[L"/rec/"].push_back(name);
    player.playable[L"/rec/" + name] = {L"01-02-2026", L"10:00:00", L"00:05:00", L"KVR(E)", sizes[i].first};
  }
  s_test::s_fake_language language;
  // The %s of the unit's text receives the number already formatted with two decimals.
  language.texts["loc_size_gb"] = L"T:loc_size_gb[%s]";
  chooser.update_texts(&language);
  chooser.fill_from_player(&player);
  std::vector<std::wstring> want;
  for (const auto& [told, shown] : sizes)
    want.push_back(shown);
  EXPECT_EQ(column(4), want);
}

TEST_F(play_files, reports_nothing_without_a_selection_or_a_bundle_and_the_close_box_hides) {
  main.folders[L"/rec/"] = {L"a.kvr"};
  player.extensions = {L"kvr"};
  // A default entry has empty cells, yet the file is still listed, since row 0 is selected further
  // down.
  player.playable[L"/rec/a.kvr"] = {};
  chooser.fill_from_player(&player);
  // OK with no row selected reports nothing; closing while connected reports the list hidden, the
  // only event expected.
  view.click(s_dialogs::id_ok);
  chooser.on_close_command();
  // After disconnecting, neither OK on a selected row nor closing reports anything.
  chooser.disconnect_delegates(nullptr, &ctrl);
  view.click_row(CListFiles::id_list, 0);
  view.click(s_dialogs::id_ok);
  chooser.on_close_command();
  EXPECT_THAT(reports.events, ElementsAre(L"list 0"));
}

TEST_F(play_files, headings_come_from_the_language) {
  s_test::s_fake_language language;
  chooser.update_texts(&language);
  // Each of the five headings is looked up by its key, in column order.
  EXPECT_THAT(view[CListFiles::id_list].headings,
              ElementsAre(L"T:loc_filename", L"T:loc_begin_time", L"T:loc_duration", L"T:loc_version",
                          L"T:loc_size"));
  EXPECT_EQ(view.title, L"T:loc_list_of_files");
  EXPECT_EQ(view[s_dialogs::id_ok].text, L"T:loc_btn_ok");
}

// ---- The profile chooser.

class profiles : public testing::Test {
protected:
  // The folder given to load goes unused here: open_folder names "/prof/", and run_posted runs
  // what the view has queued, so the list is complete before each test starts.
  profiles() {
    // "notes.txt" is not listed: only the .dat files show, without their extension.
    main.folders[L"/prof/"] = {L"coast.dat", L"deep.dat", L"notes.txt"};
    chooser.open(view);
    chooser.load(L"ignored", &main);
    chooser.connect_delegates(nullptr, &ctrl);
    reports.listen(ctrl);
    chooser.update_texts(&language);
    chooser.open_folder(L"/prof/");
    view.run_posted();
  }
  ~profiles() override { view.close(); }

  // Reads column 0, the profile names, in the order shown.
  std::vector<std::wstring> listed() {
    std::vector<std::wstring> out;
    for (const auto& row : view[CListProfilesFiles::id_list].rows)
      out.push_back(row.at(0));
    return out;
  }
  // Types both fields, presses Save, then runs the queued work so that any refill after a save has
  // happened before the test checks.
  void save(const std::wstring& name, const std::wstring& password) {
    view.type(CListProfilesFiles::id_name, name);
    view.type(CListProfilesFiles::id_password, password);
    view.click(CListProfilesFiles::id_save);
    view.run_posted();
  }

  s_test::s_fake_main main;
  s_test::s_fake_language language;
  CListProfilesFiles chooser;
  s_fake_view view{&chooser};
  s_gui::s_gui_ctrl_delegates ctrl;
  s_reports reports;
};

TEST_F(profiles, lists_names_and_a_selected_row_fills_the_form) {
  EXPECT_THAT(listed(), ElementsAre(L"coast", L"deep"));
  EXPECT_THAT(view[CListProfilesFiles::id_list].headings, ElementsAre(L"T:loc_profile_name"));
  // A password typed before choosing a row is cleared by the selection, so it is not kept for
  // another profile.
  view[CListProfilesFiles::id_password].text = L"typed";
  view.click_row(CListProfilesFiles::id_list, 1);
  EXPECT_EQ(view[CListProfilesFiles::id_name].text, L"deep");
  EXPECT_EQ(view[CListProfilesFiles::id_password].text, L"");
  view.click(s_dialogs::id_ok);
  // OK reports folder, name and ".dat" joined together.
  EXPECT_THAT(reports.events, ElementsAre(L"chosen /prof/deep.dat"));
}

// By name whatever order the file system gives them, capitals among the
// small letters; the rows stay with their files.
TEST_F(profiles, are_listed_by_name) {
  main.folders[L"/prof/"] = {L"trawl.dat", L"Bank.dat", L"coast.dat", L"Arctic cod.dat", L"deep.dat"};
  // Clearing, then opening the folder again, rereads it with the new file set.
  chooser.clear();
  chooser.open_folder(L"/prof/");
  view.run_posted();
  EXPECT_THAT(listed(), ElementsAre(L"Arctic cod", L"Bank", L"coast", L"deep", L"trawl"));
  // Row 3 after sorting is deep, so a selection maps to its file by the sorted order.
  view.click_row(CListProfilesFiles::id_list, 3);
  view.click(s_dialogs::id_ok);
  EXPECT_THAT(reports.events, ElementsAre(L"chosen /prof/deep.dat"));
}

TEST_F(profiles, load_without_a_selection_reports_nothing) {
  // With no row selected, neither OK nor a double click reports anything.
  view.click(s_dialogs::id_ok);
  chooser.on_double_click();
  EXPECT_TRUE(reports.events.empty());
}

TEST_F(profiles, saving_asks_and_refuses_as_the_form_and_the_file_say) {
  struct s_case {
    const wchar_t* name;
    const wchar_t* password;
    std::deque<bool> answers;
    uint32_t check; // the stored file's answer on overwrite
    std::vector<std::wstring> messages;
    std::vector<std::wstring> events;
  };
  // An empty name is refused outright; an empty password asks first and saves with '' only on yes;
  // an existing name asks about rewriting, and on yes the stored file is checked, where a nonzero
  // code stops the save with its message.
  const s_case cases[] = {
      {L"", L"pw", {}, 0, {L"T:loc_profile_name_empty"}, {}},
      {L"night", L"", {false}, 0, {L"T:loc_profile_empty_password"}, {}},
      {L"night", L"", {true}, 0, {L"T:loc_profile_empty_password"}, {L"saved /prof/night.dat ''"}},
      {L"night", L"pw", {}, 0, {}, {L"saved /prof/night.dat 'pw'"}},
      {L"deep", L"pw", {false}, 0, {L"T:loc_profile_rewrite_ask"}, {}},
      {L"deep",
       L"pw",
       {true},
       fourcc("PPNC"),
       {L"T:loc_profile_rewrite_ask", L"T:loc_profile_nocorr_pass_rewrite"},
       {}},
      {L"deep",
       L"pw",
       {true},
       fourcc("PFCO"),
       {L"T:loc_profile_rewrite_ask", L"Cannot open /prof/deep.dat"},
       {}},
      {L"deep", L"pw", {true}, 0, {L"T:loc_profile_rewrite_ask"}, {L"saved /prof/deep.dat 'pw'"}},
      // A name in other case is the listed profile's: asked, and rewritten.
      {L"Deep", L"pw", {false}, 0, {L"T:loc_profile_rewrite_ask"}, {}},
      {L"DEEP", L"pw", {true}, 0, {L"T:loc_profile_rewrite_ask"}, {L"saved /prof/deep.dat 'pw'"}},
  };
  language.texts["loc_error_open_file"] = L"Cannot open %s";
  chooser.update_texts(&language);
  for (const s_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " / " << c.password);
    view.messages.clear();
    reports.events.clear();
    // The view gives the queued answers to its questions in order, one per question.
    view.answers = c.answers;
    // Sets the code the store answers with when the file being rewritten is checked.
    main.profile->code = c.check;
    save(c.name, c.password);
    EXPECT_EQ(view.messages_text(), c.messages);
    EXPECT_EQ(reports.events, c.events);
    // After each save the name field is emptied and the list is refilled once, still showing two
    // rows.
    if (!c.events.empty()) {
      EXPECT_EQ(view[CListProfilesFiles::id_name].text, L"");
      EXPECT_THAT(listed(), ElementsAre(L"coast", L"deep")); // refilled, not doubled
    }
  }
  // Four checks, one per yes to rewriting: the cases that decline and those with a new name check
  // nothing.
  EXPECT_THAT(main.profile->checked,
              ElementsAre(L"/prof/deep.dat", L"/prof/deep.dat", L"/prof/deep.dat", L"/prof/deep.dat"));
}

// The file always lands in the profiles' folder, under a name the file
// system takes; a refused name is said and stays in the form.
TEST_F(profiles, saving_refuses_a_name_that_is_no_file_name_of_the_folder) {
  struct s_case {
    std::wstring name;
    const wchar_t* message; // none: saved
  };
  const wchar_t* wrong = L"T:loc_file_name_wrong";
  const wchar_t* too_long = L"T:loc_file_name_long";
  // Refused: separators of either kind, "." and "..", a leading dot, doubled dots, and control
  // characters including 0x7F and 0x85; the length cases are counted in bytes, not characters.
  const s_case cases[] = {
      {L"../bin/sp", wrong},
      {L"bin/sp", wrong},
      {L"..\\sp", wrong},
      {L"night\\shift", wrong},
      {L"..", wrong},
      {L".", wrong}, // a hidden file: "..dat"
      {L".night", wrong},
      {L"night..shift", wrong},
      {L"night\tshift", wrong},
      {L"night\nshift", wrong},
      {std::wstring(L"night") + wchar_t(0x7F), wrong},
      {std::wstring(L"night") + wchar_t(0x85), wrong},
      {std::wstring(240, L'n'), nullptr}, // 244 bytes with ".dat", 255 with a save's temporary name
      {std::wstring(241, L'n'), too_long},
      {std::wstring(300, L'n'), too_long},
      {std::wstring(120, L'\x436'), nullptr}, // two bytes each: 244
      {std::wstring(121, L'\x436'), too_long},
      {L"Night shift. Cod", nullptr},
      {L"night.", nullptr},
  };
  for (const s_case& c : cases) {
    // Each wchar_t is narrowed to char for the trace only, whatever it held.
    SCOPED_TRACE(testing::Message() << "name of " << c.name.size() << ": "
                                    << std::string(c.name.begin(), c.name.end()));
    view.messages.clear();
    reports.events.clear();
    save(c.name, L"pw");
    // A refused name gives one message captioned "Error", reports nothing, and both fields keep
    // exactly what was typed.
    if (c.message) {
      EXPECT_EQ(view.messages_text(), std::vector<std::wstring>{c.message});
      EXPECT_EQ(view.messages.at(0).caption, L"Error");
      EXPECT_TRUE(reports.events.empty());
      EXPECT_EQ(view[CListProfilesFiles::id_name].text, c.name);
      EXPECT_EQ(view[CListProfilesFiles::id_password].text, L"pw");
    } else {
      EXPECT_TRUE(view.messages.empty());
      // The saved path is the folder plus the name as typed plus ".dat".
      EXPECT_THAT(reports.events, ElementsAre(L"saved /prof/" + c.name + L".dat 'pw'"));
    }
  }
}

// The application writes the profile when it hears the save; a profile
// the store cannot read afterwards was not saved.
TEST_F(profiles, a_save_that_left_no_profile_is_said_and_the_form_stays_filled) {
  language.texts["loc_error_save_profile"] = L"Not saved to %s";
  chooser.update_texts(&language);
  // Each save is followed by one load of the saved path; this code makes that load fail after the
  // save was already reported.
  main.profile->load_codes[L"/prof/night.dat"] = fourcc("PFCO");
  save(L"night", L"pw");
  EXPECT_THAT(reports.events, ElementsAre(L"saved /prof/night.dat 'pw'"));
  EXPECT_THAT(view.messages_text(), ElementsAre(L"Not saved to /prof/night.dat"));
  EXPECT_EQ(view.messages.at(0).icon, e_icon::error);
  EXPECT_EQ(view[CListProfilesFiles::id_name].text, L"night");
  EXPECT_EQ(view[CListProfilesFiles::id_password].text, L"pw");

  // Saved once the file can be written.
  main.profile->load_codes.clear();
  view.messages.clear();
  save(L"night", L"pw");
  EXPECT_TRUE(view.messages.empty());
  EXPECT_EQ(view[CListProfilesFiles::id_name].text, L"");
  // One load per save, the failed one included, gives two loads of the same path.
  EXPECT_THAT(main.profile->loaded, ElementsAre(L"/prof/night.dat", L"/prof/night.dat"));
}

TEST_F(profiles, load_refuses_a_profile_the_store_cannot_read_and_says_why) {
  language.texts["loc_error_open_file"] = L"Cannot open %s";
  language.texts["loc_error_profile_damaged"] = L"Damaged: %s";
  chooser.update_texts(&language);
  // A nonzero code refuses the load with its message, reports nothing and keeps the focus; "PFCO"
  // gives the open-file message, the other three the damaged one.
  const struct {
    uint32_t code; // the store's answer; 0: a profile
    const wchar_t* message;
  } cases[] = {
      {fourcc("PFCO"), L"Cannot open /prof/deep.dat"},
      {fourcc("PFAF"), L"Damaged: /prof/deep.dat"},
      {fourcc("UVPF"), L"Damaged: /prof/deep.dat"},
      {fourcc("HPFF"), L"Damaged: /prof/deep.dat"},
      {0, nullptr},
  };
  // Deep is selected once; each case presses OK again on the same selection.
  view.click_row(CListProfilesFiles::id_list, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    view.messages.clear();
    reports.events.clear();
    // Reset so that each case counts only its own focus drops.
    view.focus_drops = 0;
    main.profile->load_codes[L"/prof/deep.dat"] = c.code;
    view.click(s_dialogs::id_ok);
    if (c.message) {
      EXPECT_THAT(view.messages_text(), ElementsAre(c.message));
      EXPECT_TRUE(reports.events.empty());
      EXPECT_EQ(view.focus_drops, 0);
    } else {
      EXPECT_TRUE(view.messages.empty());
      EXPECT_THAT(reports.events, ElementsAre(L"chosen /prof/deep.dat"));
    }
  }
}

TEST_F(profiles, delete_asks_then_refills_or_says_why_it_failed) {
  language.texts["loc_error_cannot_delete_file"] = L"Cannot delete '%s', error %d";
  chooser.update_texts(&language);
  view.click_row(CListProfilesFiles::id_list, 0);
  // The first question is declined and nothing is removed; once the queued answers run out the
  // questions get yes, as the later presses show.
  view.answers = {false};
  view.click(CListProfilesFiles::id_delete);
  EXPECT_TRUE(main.removed.empty());

  // A failing removal shows the path and the error number in the message, captioned "Error".
  main.remove_failure = -1;
  view.click(CListProfilesFiles::id_delete);
  EXPECT_EQ(view.messages.back().text, L"Cannot delete '/prof/coast.dat', error -1");
  EXPECT_EQ(view.messages.back().caption, L"Error");

  main.remove_failure = 0;
  view.click(CListProfilesFiles::id_delete);
  // The refill after the removal is queued work, so it runs before the list is read.
  view.run_posted();
  EXPECT_THAT(main.removed, ElementsAre(L"/prof/coast.dat"));
  EXPECT_THAT(listed(), ElementsAre(L"deep"));
  // The first message is the delete question, with its own caption and icon.
  EXPECT_EQ(view.messages[0].caption, L"Question");
  EXPECT_EQ(view.messages[0].icon, e_icon::question);
}

TEST_F(profiles, acts_on_nothing_without_its_bundle_or_main_controller) {
  chooser.disconnect_delegates(nullptr, &ctrl);
  view.click_row(CListProfilesFiles::id_list, 0);
  view.click(s_dialogs::id_ok);
  // With no bundle, a valid name and a password raise no message and report nothing.
  save(L"night", L"pw");
  view.click(CListProfilesFiles::id_delete);
  chooser.on_close_command();
  EXPECT_TRUE(reports.events.empty());
  EXPECT_TRUE(view.messages.empty());
  // Once reconnected, closing reports the profile chooser hidden.
  chooser.connect_delegates(nullptr, &ctrl);
  chooser.on_close_command();
  EXPECT_THAT(reports.events, ElementsAre(L"profiles 0"));
}

// ---- The screenshot chooser.

TEST(screenshot_names, give_the_date_only_in_the_screenshots_naming) {
  // The last path component must be exactly DDMM-HHMM-SS.jpg: "2503-1405-09" gives day 25, month
  // 3, 14:05:09; anything else, such as a non-digit, a fifth leading digit or the pattern in a
  // folder name, leaves all five at zero.
  const struct {
    const wchar_t* path;
    int day, month, hour, minute, second;
  } rows[] = {
      {L"/p/2503-1405-09.jpg", 25, 3, 14, 5, 9}, {L"C:\\p\\0102-0000-59.jpg", 1, 2, 0, 0, 59},
      {L"/p/shot.jpg", 0, 0, 0, 0, 0},           {L"/p/2503-1405-9x.jpg", 0, 0, 0, 0, 0},
      {L"/p/12503-1405-09.jpg", 0, 0, 0, 0, 0},  {L"/2503-1405-09.jpg/x", 0, 0, 0, 0, 0},
  };
  for (const auto& r : rows) {
    s_screenshot_entry entry;
    parse_screenshot_name(r.path, entry);
    EXPECT_EQ(std::vector<int>({entry.day, entry.month, entry.hour, entry.minute, entry.second}),
              std::vector<int>({r.day, r.month, r.hour, r.minute, r.second}))
        << r.path;
  }
}

// The fixture is itself the listener, recording every description the chooser tells it.
class screenshots : public testing::Test, public s_gui::i_file_desc_listener {
protected:
  screenshots() {
    // Four files: "broken.jpg" gets a failed answer, and "shot.jpg" has no date in its name.
    main.folders[L"/pic/"] = {L"2801-1000-00.jpg", L"shot.jpg", L"0102-0900-00.jpg", L"broken.jpg"};
    chooser.open(view);
    chooser.load(L"", &main);
    chooser.connect_delegates(nullptr, &ctrl);
    // Thumbnails are requested from this theme manager, which keeps each request for the test to
    // answer.
    chooser.update_theme(theme);
    chooser.set_listener(this);
    reports.listen(ctrl);
  }
  ~screenshots() override {
    view.close();
    // The chooser lets go of the theme before the theme itself is released.
    chooser.release_theme();
    theme->release();
  }
  void on_file_desc(const wchar_t* path, const wchar_t* description) override {
    told.push_back(std::wstring(path) + L" " + description);
  }
  void on_clear() override { told.push_back(L"clear"); }

  // The loader answers the requests made since the last answers, all but
  // the broken picture's.
  void answer_requests() {
    // Requests pile up across fills; answered remembers how far earlier calls went, so each
    // request is answered exactly once.
    const auto& requests = theme->picture_requests();
    for (; answered < requests.size(); ++answered) {
      const auto& request = requests[answered];
      // The error handed over for the broken picture, with a null bitmap.
      s_resources::s_bitmap_error failed{fourcc("FBCO"), 0};
      const bool broken = request.path.find(L"broken") != std::wstring::npos;
      // 100 by 73 is the thumbnail size the chooser asked for.
      request.callback->on_bitmap_loaded(request.path.c_str(), broken ? nullptr : &thumbnail, 100, 73,
                                         broken ? &failed : nullptr);
    }
    // Thumbnails are handed over through queued work, which reaches the list only when it runs
    // here.
    view.run_posted();
  }
  std::vector<std::wstring> rows() {
    std::vector<std::wstring> out;
    for (const auto& row : view[CListScreenShotFiles::id_list].icon_rows)
      out.push_back(row.text + L" #" + std::to_wstring(row.image));
    return out;
  }

  s_test::s_fake_main main;
  s_test::s_fake_theme_mgr* theme = new s_test::s_fake_theme_mgr;
  s_test::s_thumbnail thumbnail;
  CListScreenShotFiles chooser;
  s_fake_view view{&chooser};
  s_gui::s_gui_ctrl_delegates ctrl;
  s_reports reports;
  std::vector<std::wstring> told;
  size_t answered = 0;
};

TEST_F(screenshots, lists_pictures_once_their_thumbnails_arrive_latest_first) {
  chooser.open_folder(L"/pic/");
  // One request per file, all four, made before any thumbnail has arrived.
  ASSERT_EQ(theme->picture_requests().size(), 4u);
  EXPECT_EQ(theme->picture_requests()[0].width, 100);
  EXPECT_EQ(theme->picture_requests()[0].height, 73);
  EXPECT_TRUE(rows().empty()); // nothing before the thumbnails
  answer_requests();
  // Latest first: day 1 of month 2 before day 28 of month 1, the undated picture last; the broken
  // one gets no row, and image numbers follow request order.
  EXPECT_THAT(rows(), ElementsAre(L"01/02 09:00:00 #2", L"28/01 10:00:00 #0", L"00/00 00:00:00 #1"));
  EXPECT_EQ(view[CListScreenShotFiles::id_list].images.size(), 3u);
  // The listener hears each picture as its thumbnail arrives, in request order, not list order,
  // and never hears of the broken one.
  EXPECT_THAT(told, ElementsAre(L"/pic/2801-1000-00.jpg 28/01 10:00:00", L"/pic/shot.jpg 00/00 00:00:00",
                                L"/pic/0102-0900-00.jpg 01/02 09:00:00"));

  // Row 1 in the sorted list is the picture named 2801-1000-00.
  view.click_row(CListScreenShotFiles::id_list, 1);
  view.click(s_dialogs::id_ok);
  EXPECT_THAT(reports.events, ElementsAre(L"chosen /pic/2801-1000-00.jpg"));
}

TEST_F(screenshots, clearing_lets_the_pictures_go_and_late_thumbnails_are_dropped) {
  chooser.open_folder(L"/pic/");
  // Two arrive before the clear but are handed over after it.
  const auto& requests = theme->picture_requests();
  // Two thumbnails arrive while the files are still listed, but the queued work handing them over
  // has not run yet.
  for (; answered < 2; ++answered)
    requests[answered].callback->on_bitmap_loaded(requests[answered].path.c_str(), &thumbnail, 100, 73,
                                                  nullptr);
  chooser.clear();
  // Clearing lets all four pictures go and tells the listener once, before anything else.
  EXPECT_EQ(theme->released_pictures().size(), 4u);
  EXPECT_THAT(told, ElementsAre(L"clear"));
  // The two held arrivals and the two answered now all belong to files no longer listed, so none
  // makes a row or an image.
  answer_requests(); // arrivals for files no longer listed
  EXPECT_TRUE(rows().empty());
  EXPECT_TRUE(view[CListScreenShotFiles::id_list].images.empty());
}

TEST_F(screenshots, refilling_reuses_the_image_list_in_place) {
  chooser.open_folder(L"/pic/");
  answer_requests();
  chooser.clear();
  main.folders[L"/pic/"] = {L"shot.jpg"};
  chooser.open_folder(L"/pic/");
  answer_requests();
  EXPECT_THAT(rows(), ElementsAre(L"00/00 00:00:00 #0"));
  // The image list keeps its three images from the first fill; the new picture overwrites index 0
  // instead of adding a fourth.
  EXPECT_EQ(view[CListScreenShotFiles::id_list].images.size(), 3u);
}

// Thumbnails come on the loader's thread while the UI thread clears and
// refills the list: only the UI thread touches the entries and the list.
TEST_F(screenshots, thumbnails_from_the_loader_thread_are_handed_over) {
  chooser.open_folder(L"/pic/");
  const std::wstring path = theme->picture_requests().at(0).path;
  std::atomic<bool> done{false};
  // 2000 arrivals for the first file's path come from another thread while this thread clears and
  // refills.
  std::thread loader([&] {
    for (int i = 0; i < 2000; ++i)
      chooser.on_bitmap_loaded(path.c_str(), &thumbnail, 100, 73, nullptr);
    done = true;
  });
  // At least one refill even when the loader is through before this thread runs.
  do {
    view.run_posted();
    chooser.clear();
    chooser.open_folder(L"/pic/");
  } while (!done);
  loader.join();
  view.run_posted();
  // The answer to the last refill's request (late ones may be in first).
  chooser.on_bitmap_loaded(path.c_str(), &thumbnail, 100, 73, nullptr);
  view.run_posted();
  const auto& listed = view[CListScreenShotFiles::id_list].icon_rows;
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].text, L"28/01 10:00:00");
  EXPECT_GE(listed[0].image, 0);
}

TEST_F(screenshots, delete_and_close_box_need_the_bundle_and_main_controller) {
  chooser.open_folder(L"/pic/");
  answer_requests();
  view.click_row(CListScreenShotFiles::id_list, 0);
  // Latest first, row 0 is 0102-0900-00, the file removed once the question is answered yes.
  view.click(CListScreenShotFiles::id_delete); // Yes
  EXPECT_THAT(main.removed, ElementsAre(L"/pic/0102-0900-00.jpg"));
  EXPECT_EQ(view.messages.at(0).text, L"loc_screenshot_delete_ask");
  // The refill after the removal asks for new thumbnails; answering them leaves the two remaining
  // pictures listed.
  answer_requests();
  EXPECT_EQ(rows().size(), 2u);
  chooser.on_close_command();
  // Without the main controller, closing reports nothing, so only the first close is heard.
  chooser.load(L"", nullptr);
  chooser.on_close_command();
  EXPECT_THAT(reports.events, ElementsAre(L"screenshots 0"));
}

} // namespace
