// The Basic page: modules listed by title, the configured one selected, the
// display settings, the user-data folder and the service password; the
// configuration changes only on apply.
#include <gmock/gmock.h>

#include <filesystem>

#include "config/s_config_data.h"
#include "platform/utf16.h"
#include "rigtune/pages/basic_page.h"
#include "rigtune/pages/module_files.h"
#include "rigtune/pages/password_dialogs.h"
#include "rigtune/tests/core/permissions_apply.h"
#include "tests/support/fake_dialog_view.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using testing::ElementsAre;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// A program folder whose language/ and themes/ are the test modules of
// language/rigtune/ and themes/rigtune/ (rigtune/pages/CMakeLists.txt):
// languages "Zulu", "alpha", "Beta", "Twin" twice and one without its
// factory; themes "Plain" and one without its factory.
class basic_page : public testing::Test {
protected:
  using page = s_basic_page;

  basic_page() {
    m_dir = fs::path(KVR_BIN_DIR) / "rigtune-tests" /
            ("basic-" + std::to_string(::getpid()) + "-" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    fs::create_directory_symlink(fs::path(KVR_BIN_DIR) / "language" / "rigtune", m_dir / "language");
    fs::create_directory_symlink(fs::path(KVR_BIN_DIR) / "themes" / "rigtune", m_dir / "themes");
    m_config.language_module = L"language/beta.lng";
    m_config.theme_module = L"themes/plain.thm";
    m_config.userdata_path = L"/srv/data";
    m_config.fullscreen = false;
    m_config.fixedscreen = true;
    m_passwords.password = L"secret1";
    m_passwords.file_path = s_platform::from_utf8((m_dir / "sp.dat").string());
    m_passwords.in_step = 1;
  }
  ~basic_page() override { fs::remove_all(m_dir); }

  std::wstring folder() const { return s_platform::from_utf8(m_dir.string()); }

  s_fake_view& open() {
    m_page = std::make_unique<page>(m_config, folder(), m_passwords, m_runner);
    m_page->on_modified([this] { ++m_marks; });
    m_view = std::make_unique<s_fake_view>(m_page.get());
    m_page->open(*m_view);
    return *m_view;
  }

  s_log_capture m_log;
  fs::path m_dir;
  s_config_data m_config;
  s_password_store m_passwords;
  s_fake_runner m_runner;
  std::unique_ptr<page> m_page;
  std::unique_ptr<s_fake_view> m_view;
  int m_marks = 0;
};

TEST_F(basic_page, lists_modules_by_title_and_selects_the_configured_ones) {
  s_fake_view& view = open();
  // Sorted whatever order the folder lists them in, letter case aside;
  // equal titles both stay.
  EXPECT_THAT(view[page::id_language].items, ElementsAre(L"alpha", L"Beta", L"Twin", L"Twin", L"Zulu"));
  EXPECT_EQ(view.selected_item(page::id_language), L"Beta");
  EXPECT_THAT(view[page::id_theme].items, ElementsAre(L"Plain"));
  EXPECT_EQ(view.selected_item(page::id_theme), L"Plain");
  EXPECT_EQ(m_marks, 0);
  EXPECT_FALSE(view[page::id_fullscreen].checked);
  EXPECT_TRUE(view[page::id_fixed_window].checked);
  EXPECT_EQ(view[page::id_user_path].text, L"/srv/data");
  EXPECT_FALSE(view[page::id_speaker].checked);
  EXPECT_TRUE(view[page::id_sound_card].checked);
  // Modules without either function are left out and logged.
  EXPECT_THAT(m_log.text(),
              HasSubstr("Cannot load theme module: '" + m_dir.string() + "/themes/bare.thm', err: '0'"));
  EXPECT_THAT(m_log.text(),
              HasSubstr("Cannot load language module: '" + m_dir.string() + "/language/half.lng'"));
}

// Two modules with one title: both entries store the later module's path.
TEST_F(basic_page, equal_titles_store_the_later_module) {
  std::vector<std::wstring> files;
  list_files(files, folder() + L"/language", L".lng");
  std::wstring later;
  for (const std::wstring& file : files)
    if (file.find(L"twin_") != std::wstring::npos)
      get_file_name(file, later);
  s_fake_view& view = open();
  for (int entry : {2, 3}) {
    view.choose(page::id_language, entry);
    ASSERT_TRUE(m_page->apply());
    EXPECT_EQ(m_config.language_module, L"language/" + later);
  }
}

// A configured module that is gone: the first title is offered, the sheet
// told once, and the title stored when staged.
TEST_F(basic_page, a_missing_module_selects_the_first_and_tells_the_sheet) {
  m_config.language_module = L"language/klingon.lng";
  s_fake_view& view = open();
  EXPECT_EQ(view.selected_item(page::id_language), L"alpha");
  EXPECT_EQ(m_marks, 1);
  ASSERT_TRUE(m_page->stage());
  EXPECT_EQ(m_config.language_module, L"language/alpha.lng");
  EXPECT_EQ(m_config.theme_module, L"themes/plain.thm");
}

// What each control does: every one tells the sheet, but only staging (or
// apply) stores, and the sound choice is stored nowhere.
TEST_F(basic_page, controls_tell_the_sheet_and_staging_stores) {
  s_fake_view& view = open();
  struct s_action {
    const char* what;
    std::function<void()> act;
  };
  const s_action actions[] = {
      {"language", [&] { view.choose(page::id_language, 4); }},
      {"theme", [&] { view.choose(page::id_theme, 0); }},
      {"full screen", [&] { view.tick(page::id_fullscreen, true); }},
      {"fixed window", [&] { view.tick(page::id_fixed_window, false); }},
      {"speaker", [&] { view.tick(page::id_speaker, true); }},
      {"path", [&] { view.type(page::id_user_path, L"/mnt/usb/data"); }},
  };
  for (const s_action& action : actions) {
    SCOPED_TRACE(action.what);
    const s_config_data before = m_config;
    m_marks = 0;
    action.act();
    EXPECT_EQ(m_marks, 1);
    EXPECT_EQ(m_config, before);
    ASSERT_TRUE(m_page->stage());
  }
  EXPECT_EQ(m_config.language_module, L"language/zulu.lng");
  EXPECT_TRUE(m_config.fullscreen);
  EXPECT_FALSE(m_config.fixedscreen);
  EXPECT_EQ(m_config.userdata_path, L"/mnt/usb/data");
}

TEST_F(basic_page, an_empty_list_stores_an_empty_module) {
  fs::remove(m_dir / "themes");
  fs::create_directory(m_dir / "themes");
  s_fake_view& view = open();
  EXPECT_TRUE(view[page::id_theme].items.empty());
  ASSERT_TRUE(m_page->apply());
  EXPECT_EQ(m_config.theme_module, L"");
}

TEST_F(basic_page, the_folder_browser_starts_at_the_path_or_the_program_folder) {
  s_fake_view& view = open();
  view.click(page::id_browse); // cancelled
  EXPECT_EQ(view[page::id_user_path].text, L"/srv/data");
  EXPECT_EQ(m_marks, 0);
  view.type(page::id_user_path, L"");
  view.browse_answer = L"/home/skipper/echo";
  view.click(page::id_browse);
  EXPECT_THAT(view.browse_starts, ElementsAre(L"/srv/data", folder()));
  EXPECT_EQ(view[page::id_user_path].text, L"/home/skipper/echo");
  EXPECT_GT(m_marks, 0);
  ASSERT_TRUE(m_page->apply());
  EXPECT_EQ(m_config.userdata_path, L"/home/skipper/echo");
}

// A changed password is the store's at once, and in its file.
TEST_F(basic_page, the_service_password_changes_through_its_dialog) {
  s_fake_view& view = open();
  m_runner.expect(s_change_password_dialog::template_id, s_fake_runner::press_cancel);
  view.click(page::id_change_password);
  EXPECT_EQ(m_passwords.password, L"secret1");
  m_runner.expect(s_change_password_dialog::template_id, [](s_fake_view& dialog, i_dialog_logic&) {
    dialog.type(s_change_password_dialog::id_old, L"secret1");
    dialog.type(s_change_password_dialog::id_new, L"pw2");
    return dialog.ok();
  });
  view.click(page::id_change_password);
  EXPECT_EQ(m_passwords.password, L"pw2");
  EXPECT_EQ(m_passwords.in_step, 1);
  s_password_store again;
  password_store_load(m_passwords.file_path, L"quorle", again);
  EXPECT_EQ(again.password, L"pw2");
  EXPECT_EQ(m_marks, 0);
  EXPECT_TRUE(m_runner.all_shown());
}

// A change that cannot reach the file (a program folder this account may
// not write) is said to have failed, and the old password stays in force:
// in the store, in the file and at the next start.
TEST_F(basic_page, a_password_change_that_cannot_be_saved_says_so) {
  s_fake_view& view = open();
  ASSERT_TRUE(password_store_save(m_passwords));
  fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
  m_runner.expect(s_change_password_dialog::template_id, [](s_fake_view& dialog, i_dialog_logic&) {
    dialog.type(s_change_password_dialog::id_old, L"secret1");
    dialog.type(s_change_password_dialog::id_new, L"pw2");
    return dialog.ok();
  });
  {
    const s_permissions_apply as_an_account;
    view.click(page::id_change_password);
  }
  fs::permissions(m_dir, fs::perms::owner_all);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_THAT(view.messages[0].text, testing::StartsWith(L"The new service password cannot be saved to '" +
                                                         m_passwords.file_path + L"'"));
  EXPECT_THAT(view.messages[0].text, HasSubstr(L"The old password stays in force."));
  EXPECT_EQ(view.messages[0].caption, L"Error");
  EXPECT_EQ(m_passwords.password, L"secret1");
  EXPECT_EQ(m_passwords.in_step, 1);
  s_password_store again;
  password_store_load(m_passwords.file_path, L"quorle", again);
  EXPECT_EQ(again.password, L"secret1");
  EXPECT_TRUE(m_runner.all_shown());
}

} // namespace
