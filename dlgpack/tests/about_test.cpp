// The about page with the service-password prompt behind its button, and
// the exit confirmation.
#include <gmock/gmock.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/about_dlg.h"
#include "dlgpack/pages/exit_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "rigtune/core/service_password.h"
#include "shared/control_delegates.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_test::s_fake_runner;
using s_core::s_test::s_fake_view;
using testing::ElementsAre;

namespace {

const CPasswordDlg::s_texts prompt_texts = {L"Password:", L"OK", L"Cancel", L"Wrong password", L"Error"};

// The prompt ends only for the whole password, letter case included.
TEST(password_prompt, ends_only_for_the_exact_password) {
  struct s_case {
    const wchar_t* expected;
    const wchar_t* typed;
    bool ends;
  };
  const s_case cases[] = {
      {L"quorle", L"quorle", true},
      {L"quorle", L"Quorle", false},  // case counts
      {L"quorle", L"quorle1", false}, // the whole text must match
      {L"quorle", L"", false},
      {L"twelve-chars", L"twelve-chars", true}, // the longest a store holds
      {L"twelve-chars", L"twelve-char", false},
  };
  for (const s_case& c : cases) {
    CPasswordDlg prompt(c.expected, prompt_texts);
    s_fake_view view(&prompt);
    prompt.open(view);
    EXPECT_EQ(view[CPasswordDlg::id_password].limit, 12);
    view.type(CPasswordDlg::id_password, c.typed);
    EXPECT_EQ(view.ok(), c.ends) << c.typed;
    if (!c.ends) {
      ASSERT_EQ(view.messages.size(), 1u);
      EXPECT_EQ(view.messages[0].text, L"Wrong password");
      EXPECT_EQ(view.messages[0].caption, L"Error");
      EXPECT_EQ(view.messages[0].icon, s_test::e_icon::error);
    }
  }
}

class about_page : public testing::Test {
protected:
  about_page() {
    std::filesystem::create_directories(folder);
    page.open(view);
  }
  ~about_page() override {
    view.close();
    std::filesystem::remove_all(folder);
  }

  // The default-settings button, then the password typed and OK pressed; a
  // prompt that refuses it is cancelled.
  void press_default(const std::wstring& typed) {
    runner.expect(CPasswordDlg::template_id, [=](s_fake_view& prompt, s_dialogs::i_dialog_logic&) {
      prompt.type(CPasswordDlg::id_password, typed);
      return prompt.ok();
    });
    view.click(CAboutDlg::id_default_settings);
    EXPECT_TRUE(runner.all_shown());
  }

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("dlgpack_about_" + std::to_string(::getpid()));
  s_fake_runner runner;
  CAboutDlg page{s_page_context{false, &runner, L"quorle"}};
  s_fake_view view{&page};
  s_gui::s_gui_ctrl_delegates ctrl;
  std::vector<unsigned char> defaults;
  struct s_listener {
    std::vector<unsigned char>* fired;
    void on(unsigned char value) { fired->push_back(value); }
  } listener{&defaults};
};

TEST_F(about_page, shows_the_version_and_the_language_texts) {
  EXPECT_EQ(view[CAboutDlg::id_version].text, L"1.00.033");
  EXPECT_EQ(view[CAboutDlg::id_title_big].font.height, 32);
  EXPECT_TRUE(view[CAboutDlg::id_title_big].font.bold);
  EXPECT_EQ(view[CAboutDlg::id_title_small].font.height, 15);
  EXPECT_EQ(view[CAboutDlg::id_notice].font.face, L"Arial");
  s_test::s_fake_language language;
  page.update_texts(&language);
  EXPECT_EQ(view[CAboutDlg::id_title_big].text, L"T:title_big");
  EXPECT_EQ(view[CAboutDlg::id_notice].text, L"T:copyright");
  EXPECT_EQ(view[CAboutDlg::id_version].text, L"1.00.033"); // not looked up
}

TEST_F(about_page, the_default_settings_need_the_service_password) {
  subscribe(ctrl.s_set_default_settings_dlgt, &listener, &s_listener::on);
  page.connect_delegates(nullptr, &ctrl);
  // No sp.dat: the factory default.
  page.load((folder.wstring() + L"/").c_str(), nullptr);
  press_default(L"Quorle"); // refused
  press_default(L"quorle");
  EXPECT_THAT(defaults, ElementsAre(1));

  // A stored password replaces the default.
  s_rigtune::s_password_store store;
  store.file_path = folder.wstring() + L"/sp.dat";
  store.password = L"abc";
  ASSERT_TRUE(s_rigtune::password_store_save(store));
  page.load((folder.wstring() + L"/").c_str(), nullptr);
  press_default(L"quorle");
  press_default(L"abc");
  EXPECT_THAT(defaults, ElementsAre(1, 1));

  // Without the bundle the prompt runs but nothing is fired.
  page.disconnect_delegates(nullptr, &ctrl);
  press_default(L"abc");
  EXPECT_THAT(defaults, ElementsAre(1, 1));
}

// The factory password opens the default settings, and no other: the
// damaged file's bytes, read as a password, do not either.
TEST_F(about_page, a_damaged_password_file_leaves_the_factory_default) {
  subscribe(ctrl.s_set_default_settings_dlgt, &listener, &s_listener::on);
  page.connect_delegates(nullptr, &ctrl);
  std::filesystem::create_directories(folder);
  {
    std::ofstream damaged(folder / "sp.dat", std::ios::binary);
    damaged << std::string(120, 'x');
  }
  page.load((folder.wstring() + L"/").c_str(), nullptr);
  press_default(L"xxxxxxxxxxxx");
  press_default(L"abc");
  EXPECT_TRUE(defaults.empty());
  press_default(L"quorle");
  EXPECT_THAT(defaults, ElementsAre(1));
  page.disconnect_delegates(nullptr, &ctrl);
}

// A password file that is there but cannot be read (another account's)
// holds a password nobody here knows: none opens the default settings, the
// factory default least of all.
TEST_F(about_page, an_unreadable_password_file_refuses_every_password) {
  subscribe(ctrl.s_set_default_settings_dlgt, &listener, &s_listener::on);
  page.connect_delegates(nullptr, &ctrl);
  std::filesystem::create_directory(folder / "sp.dat");
  page.load((folder.wstring() + L"/").c_str(), nullptr);
  press_default(L"quorle");
  press_default(L"");
  EXPECT_TRUE(defaults.empty());
}

TEST(exit_confirmation, answers_1_only_for_ok) {
  CExitDlg exit;
  exit.set_texts({L"Exit the program?", L"Exit", L"Cancel"});
  s_fake_runner runner;
  runner.expect(CExitDlg::template_id, [](s_fake_view& view, s_dialogs::i_dialog_logic&) {
    EXPECT_EQ(view[CExitDlg::id_message].text, L"Exit the program?");
    EXPECT_EQ(view[s_dialogs::id_ok].text, L"Exit");
    EXPECT_EQ(view[s_dialogs::id_cancel].text, L"Cancel");
    return view.ok();
  });
  EXPECT_EQ(exit.run(runner), 1);
  runner.expect(CExitDlg::template_id, s_fake_runner::press_cancel);
  EXPECT_EQ(exit.run(runner), 2);
  struct s_no_dialogs final : s_dialogs::i_dialog_runner {
    s_dialogs::e_dialog_end show(int, s_dialogs::i_dialog_logic&) override {
      return s_dialogs::e_dialog_end::not_created;
    }
  } cannot_show;
  EXPECT_EQ(exit.run(cannot_show), -1);
}

} // namespace
