// The property sheet: its six pages, and what Apply and OK save.
#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "rigtune/pages/property_sheet.h"
#include "rigtune/tests/core/permissions_apply.h"
#include "rigtune/tests/pages/page_fixture.h"
#include "shared/i_packet.h"
#include "shared/packet_types.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

const char* const sheet_xml = R"(<configuration><main><screen fullscreen="0" fixedscreen="1"/></main>
  <links><links_group module="links/ipwire.lci">
    <link id="LINK1" port="33554559" param="enable_listen:1;enable_send:1;dst:127.0.0.2;proto:udp;port_listen:40501;port_send:40500;"/>
  </links_group></links><devices>
  <device_group module="devices/pingnode.dev"><device id="DEV1"><link id="LINK1"/><config sn="1001" type="196"/></device></device_group>
  <device_group module="devices/fleetcast.dev">
    <device id="NET1" enabled="1"><role server="0" forced_start_server="0"/><remote port="43213"/>
      <packs group_ip="239.1.2.3" group_port="43215"/></device>
  </device_group></devices></configuration>)";

class property_sheet : public page_fixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(start(sheet_xml)) << m_log.text();
    m_sheet = std::make_unique<s_property_sheet>(*m_core, m_runner, m_passwords,
                                                 s_platform::from_utf8(KVR_BIN_DIR));
    m_sheet->on_modified([this] { ++m_marks; });
    for (size_t i : {size_t(0), size_t(4)})
      open_page(i);
  }
  s_fake_view& open_page(size_t i) {
    m_views[i] = std::make_unique<s_fake_view>(m_sheet->pages()[i].page);
    m_sheet->pages()[i].page->open(*m_views[i]);
    m_views[i]->run_posted();
    return *m_views[i];
  }
  void TearDown() override {
    m_sheet.reset();
    page_fixture::TearDown();
  }

  s_fake_view& basic() { return *m_views[0]; }
  s_fake_view& network() { return *m_views[4]; }
  std::string saved() { return m_folder.read("configuration.xml"); }

  // Answers Yes and counts the questions.
  s_property_sheet::t_ask yes() {
    return [this](const std::wstring&, const std::wstring&) {
      ++m_asked;
      return true;
    };
  }

  s_password_store m_passwords;
  int m_asked = 0;
  std::unique_ptr<s_property_sheet> m_sheet;
  std::unique_ptr<s_fake_view> m_views[6];
  int m_marks = 0;
};

TEST_F(property_sheet, holds_six_pages_in_order) {
  std::vector<std::wstring> titles;
  for (const auto& entry : m_sheet->pages())
    titles.push_back(entry.title);
  EXPECT_THAT(titles, ElementsAre(L"Basic", L"Ports", L"Transievers", L"Sensors", L"Network", L"Merovax"));
  EXPECT_EQ(m_sheet->pages()[3].hosted_template, 135);
}

// A refused value on the Network page keeps everything from being saved
// until it is put right; then Apply saves every time.
TEST_F(property_sheet, apply_saves_nothing_while_a_page_refuses) {
  const std::string before = saved();
  basic().tick(s_basic_page::id_fullscreen, true);
  network().type(s_network_page::id_remote_port, L"80");
  EXPECT_TRUE(m_sheet->modified());
  EXPECT_GT(m_marks, 0);
  EXPECT_EQ(m_sheet->apply(), 4);
  EXPECT_EQ(saved(), before);
  EXPECT_THAT(
      network().messages_text(),
      ElementsAre(L"Remote settings, Port: '80' is no port number here.\nPort number must be between: "
                  L"30000 - 50000"));

  network().type(s_network_page::id_remote_port, L"43300");
  EXPECT_EQ(m_sheet->apply(), -1);
  EXPECT_FALSE(m_sheet->modified());
  EXPECT_THAT(saved(), HasSubstr(R"(fullscreen="1")"));
  EXPECT_THAT(saved(), HasSubstr(R"(port="43300")"));

  // Emptied by hand since: the installer is asked, and Yes writes.
  m_folder.write("configuration.xml", "");
  m_messages.answer = true;
  EXPECT_EQ(m_sheet->apply(), -1);
  EXPECT_EQ(m_messages.questions.size(), 1u);
  EXPECT_THAT(saved(), HasSubstr(R"(fullscreen="1")"));
}

TEST_F(property_sheet, ok_asks_before_saving) {
  const std::string before = saved();
  basic().tick(s_basic_page::id_fixed_window, false);
  std::vector<std::wstring> asked;
  bool answer = false;
  const auto ask = [&](const std::wstring& text, const std::wstring& caption) {
    asked.push_back(caption + L": " + text);
    return answer;
  };
  int refused = -1;
  EXPECT_TRUE(m_sheet->ok(ask, refused));
  EXPECT_THAT(asked, ElementsAre(L"Save configuration: Do you want to save the configuration?"));
  EXPECT_EQ(saved(), before);

  answer = true;
  EXPECT_TRUE(m_sheet->ok(ask, refused));
  EXPECT_THAT(saved(), HasSubstr(R"(fixedscreen="0")"));

  // A refusal keeps the sheet open on the refusing page and asks nothing.
  asked.clear();
  network().set_address_by_user(s_network_page::id_group_address, {10, 0, 0, 1});
  EXPECT_FALSE(m_sheet->ok(ask, refused));
  EXPECT_EQ(refused, 4);
  EXPECT_TRUE(asked.empty());
}

// What the Ports, Transievers and Sensors pages change goes into the core at
// once; each such edit offers Apply, which saves it and is greyed again.
TEST_F(property_sheet, edits_of_every_page_offer_apply) {
  struct s_edit {
    const char* what;
    size_t page;
    std::function<void(s_fake_view&)> act;
  };
  const s_edit edits[] = {
      {"a port", 1,
       [this](s_fake_view& view) {
         view.choose(s_links_page::id_list, 0);
         m_runner.expect(s_lan_port_dialog::resource, [](s_fake_view& dialog, i_dialog_logic&) {
           dialog.type(s_lan_port_dialog::id_port, L"40601");
           return dialog.ok();
         });
         view.click(s_links_page::id_edit);
       }},
      {"a transceiver", 2,
       [](s_fake_view& view) {
         view.choose(s_transceivers_page::id_list, 0);
         view.click(s_transceivers_page::id_uninstall);
       }},
      {"an NMEA device", 3, [](s_fake_view& view) { view.click(s_nmea_page::id_add); }},
  };
  // The Basic page offers the first language pack present in place of the
  // one the file lacks: saved first.
  EXPECT_EQ(m_sheet->apply(), -1);
  for (const s_edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    s_fake_view& view = open_page(edit.page);
    EXPECT_FALSE(m_sheet->modified());
    const int marks_before = m_marks;
    const std::string before = saved();
    edit.act(view);
    view.run_posted();
    EXPECT_TRUE(m_sheet->modified());
    EXPECT_GT(m_marks, marks_before);
    EXPECT_EQ(m_sheet->apply(), -1);
    EXPECT_FALSE(m_sheet->modified());
    EXPECT_NE(saved(), before);
  }
  EXPECT_THAT(saved(), Not(HasSubstr("pingnode.dev"))); // uninstalled
  EXPECT_THAT(saved(), HasSubstr("nmea.dev"));
}

// Apply follows whether the sheet differs from the file, whatever page
// changed: an edit put back greys it again, on the pages that store at once
// and on those whose controls are staged; a choice stored nowhere never
// offers it; a value no save could take does until it is put right.
TEST_F(property_sheet, apply_follows_whether_the_sheet_differs_from_the_file) {
  EXPECT_EQ(m_sheet->apply(), -1); // the language pack the file lacks
  ASSERT_FALSE(m_sheet->modified());
  s_fake_view& ports = open_page(1);
  const auto edit_port = [&](const wchar_t* port) {
    ports.choose(s_links_page::id_list, 0);
    m_runner.expect(s_lan_port_dialog::resource, [port](s_fake_view& dialog, i_dialog_logic&) {
      dialog.type(s_lan_port_dialog::id_port, port);
      return dialog.ok();
    });
    ports.click(s_links_page::id_edit);
  };
  struct s_step {
    const char* what;
    std::function<void()> act;
    bool differs;
  };
  const s_step steps[] = {
      {"a port edited", [&] { edit_port(L"40601"); }, true},
      {"and put back", [&] { edit_port(L"40501"); }, false},
      {"full screen ticked", [&] { basic().tick(s_basic_page::id_fullscreen, true); }, true},
      {"and unticked", [&] { basic().tick(s_basic_page::id_fullscreen, false); }, false},
      {"the speaker chosen", [&] { basic().tick(s_basic_page::id_speaker, true); }, false},
      {"a port no save takes", [&] { network().type(s_network_page::id_remote_port, L"80"); }, true},
      {"the file's port again", [&] { network().type(s_network_page::id_remote_port, L"43213"); }, false},
  };
  for (const s_step& step : steps) {
    SCOPED_TRACE(step.what);
    const int marks_before = m_marks;
    step.act();
    EXPECT_GT(m_marks, marks_before);
    EXPECT_EQ(m_sheet->modified(), step.differs);
  }
  EXPECT_TRUE(basic().messages.empty());
  EXPECT_TRUE(network().messages.empty());
}

// A save into a folder this account may not write is reported by the core;
// the sheet stays open and different from the file, so the installer can
// mend the cause and save the same work again.
TEST_F(property_sheet, a_failed_save_keeps_the_sheet_and_its_work) {
  s_fake_view& ports = open_page(1);
  basic().tick(s_basic_page::id_fullscreen, true);
  network().type(s_network_page::id_remote_port, L"43300");
  m_runner.expect(s_choose_port_dialog::template_id, [](s_fake_view& choose, i_dialog_logic&) {
    choose.choose(s_choose_port_dialog::id_kind, std::wstring(L"VMP"));
    return choose.ok();
  });
  m_runner.expect(s_vmp_port_dialog::resource,
                  [](s_fake_view& dialog, i_dialog_logic&) { return dialog.ok(); });
  ports.click(s_links_page::id_add);
  ASSERT_TRUE(m_sheet->modified());
  const std::string before = saved();
  // The new port no device uses is let go when a save names it.
  m_messages.answer = true;

  namespace fs = std::filesystem;
  const fs::path folder = m_folder.path("");
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  {
    const s_permissions_apply as_an_account;
    EXPECT_EQ(m_sheet->apply(), -1);
    int refused = 7;
    EXPECT_FALSE(m_sheet->ok(yes(), refused));
    EXPECT_EQ(refused, -1);
  }
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(m_asked, 1);
  EXPECT_EQ(saved(), before);
  EXPECT_THAT(m_messages.errors, ElementsAre(testing::StartsWith(L"Cannot save the configuration to"),
                                             testing::StartsWith(L"Cannot save the configuration to")));
  EXPECT_TRUE(m_sheet->modified());

  int refused = 7;
  EXPECT_TRUE(m_sheet->ok(yes(), refused));
  EXPECT_EQ(refused, -1);
  EXPECT_THAT(saved(), HasSubstr(R"(fullscreen="1")"));
  EXPECT_THAT(saved(), HasSubstr(R"(port="43300")"));
  EXPECT_FALSE(m_sheet->modified());
}

// DEV1 (serial 1001) answers a change of its address at 127.0.0.<last>.
void answered_at(s_main_tuner& core, uint8_t last) {
  s_data::s_chgset_sounder_struct change;
  change.serial_number = 1001;
  const uint8_t ip[4] = {127, 0, 0, last};
  std::memcpy(change.ip, ip, 4);
  s_proto::i_packet* packet =
      s_proto::create_packet(s_proto::packet_type::scn1.code, 0, &change, uint16_t(sizeof change));
  ASSERT_NE(packet, nullptr);
  core.on_packet(packet);
  packet->release();
}

// A transceiver moved while the file could not be written (a read-only
// configuration) is not lost when the sheet ends unsaved: Cancel, and "No"
// to the save, ask whether to write the move; Yes writes it and nothing
// else of the sheet's work, or says why it cannot and keeps the sheet; No
// gives it up; a question nobody answered (a stop signal) leaves it for
// the end of the run; a save of the sheet writes it too.
TEST_F(property_sheet, a_move_not_written_is_asked_about_when_the_sheet_ends_unsaved) {
  namespace fs = std::filesystem;
  const fs::path file = m_folder.path("configuration.xml");
  basic().tick(s_basic_page::id_fullscreen, true); // the sheet's own work, never saved here
  std::vector<std::wstring> asked, told;
  std::optional<bool> answer;
  m_sheet->set_moves_prompt(
      [&](const std::wstring& text, const std::wstring& caption) -> std::optional<bool> {
        if (caption == s_property_sheet::unsaved_caption)
          return true; // leave the full screen unsaved
        asked.push_back(text);
        return answer;
      },
      [&](const std::wstring& text) { told.push_back(text); });
  // The move the file cannot take, as the Transievers page meets it.
  const auto moved_unwritten = [&](uint8_t last) {
    fs::permissions(file, fs::perms(0444));
    answered_at(*m_core, last);
    const s_permissions_apply as_an_account;
    EXPECT_THAT(s_platform::to_utf8(m_core->follow_moves()),
                HasSubstr("(the file cannot be written: it is read-only, mode 0444)"));
  };
  const auto ends = [&](auto end, bool writable) {
    fs::permissions(file, writable ? fs::perms(0644) : fs::perms(0444));
    const s_permissions_apply as_an_account;
    return end();
  };
  const auto cancel = [&] { return m_sheet->cancel(); };
  const auto ok_without_saving = [&] {
    int refused = 7;
    return m_sheet->ok([](const std::wstring&, const std::wstring&) { return false; }, refused);
  };

  moved_unwritten(9);
  EXPECT_EQ(m_core->unwritten_moves(), L"DEV1 to 127.0.0.9");
  // Yes while the file still cannot be written: said, and the sheet stays.
  answer = true;
  EXPECT_FALSE(ends(cancel, false));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_THAT(s_platform::to_utf8(asked[0]), HasSubstr("The transceivers moved (DEV1 to 127.0.0.9), but the "
                                                       "configuration still holds their old addresses"));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_THAT(s_platform::to_utf8(told[0]), HasSubstr("the file cannot be written"));
  EXPECT_THAT(saved(), HasSubstr("dst:127.0.0.2;"));
  // "No" to the save, Yes to the move: the move alone is written.
  EXPECT_TRUE(ends(ok_without_saving, true));
  EXPECT_THAT(saved(), HasSubstr("dst:127.0.0.9;"));
  EXPECT_THAT(saved(), HasSubstr(R"(fullscreen="0")"));
  EXPECT_EQ(m_core->unwritten_moves(), L"");

  // No: the file keeps the old address, and the log says so.
  moved_unwritten(10);
  answer = false;
  EXPECT_TRUE(ends(cancel, true));
  EXPECT_THAT(saved(), HasSubstr("dst:127.0.0.9;"));
  EXPECT_EQ(
      m_log.count_lines("The configuration keeps the old addresses of the transceivers that moved: DEV1 "
                        "to 127.0.0.10"),
      1u);
  EXPECT_EQ(m_core->unwritten_moves(), L"");

  // Unanswered: the sheet ends, the move waits for the end of the run.
  moved_unwritten(11);
  answer = std::nullopt;
  EXPECT_TRUE(ends(cancel, true));
  EXPECT_EQ(m_core->unwritten_moves(), L"DEV1 to 127.0.0.11");
  EXPECT_TRUE(ends([&] { return m_core->write_unwritten_moves().empty(); }, true));
  EXPECT_THAT(saved(), HasSubstr("dst:127.0.0.11;"));

  // A save of the sheet writes the move with the rest; nothing is asked.
  moved_unwritten(12);
  const size_t questions = asked.size();
  EXPECT_EQ(ends([&] { return m_sheet->apply(); }, true), -1);
  EXPECT_THAT(saved(), HasSubstr("dst:127.0.0.12;"));
  EXPECT_TRUE(ends(cancel, true));
  EXPECT_EQ(asked.size(), questions);
  EXPECT_EQ(told.size(), 1u);
}

// Cancel (Escape and the close box reach it too) with work the file does
// not hold asks first: No keeps the sheet and its work, Yes or a question
// nobody answered ends it unsaved; with nothing unsaved, or after "No" to
// OK's save, nothing more is asked.
TEST_F(property_sheet, cancel_with_unsaved_work_asks_first) {
  // Saved first: the file lacks default records a save adds.
  ASSERT_EQ(m_sheet->apply(), -1);
  const std::string before = saved();
  struct s_case {
    bool edited;
    std::optional<bool> answer; // to the question, when one is asked
    bool ends;
  };
  const s_case cases[] = {
      {false, false, true}, {true, false, false}, {true, true, true}, {true, std::nullopt, true}};
  for (const s_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "edited " << c.edited << ", answer "
                                    << (c.answer ? (*c.answer ? "Yes" : "No") : "none"));
    std::vector<std::wstring> asked;
    m_sheet->set_moves_prompt(
        [&](const std::wstring& text, const std::wstring& caption) {
          EXPECT_EQ(caption, s_property_sheet::unsaved_caption);
          asked.push_back(text);
          return c.answer;
        },
        nullptr);
    // A thermistor chosen on the Transievers page: the sheet's own work.
    if (c.edited)
      m_core->set_thermistor(L"DEV1", 4, 0.001125257, 0.00023472, 8.6e-8);
    EXPECT_EQ(m_sheet->cancel(), c.ends);
    EXPECT_EQ(asked.size(), c.edited ? 1u : 0u);
    if (!asked.empty()) {
      EXPECT_THAT(s_platform::to_utf8(asked[0]), HasSubstr("not saved"));
    }
    // The work is still there for OK or Apply while the sheet stays.
    EXPECT_EQ(m_sheet->modified(), c.edited);
    EXPECT_EQ(saved(), before);
    m_core->set_thermistor(L"DEV1", 0, 0, 0, 0);
  }
  // "No" to OK's save has answered the question already.
  m_core->set_thermistor(L"DEV1", 4, 0.001125257, 0.00023472, 8.6e-8);
  int refused = 7;
  std::vector<std::wstring> asked;
  m_sheet->set_moves_prompt(
      [&](const std::wstring& text, const std::wstring&) -> std::optional<bool> {
        asked.push_back(text);
        return false;
      },
      nullptr);
  EXPECT_TRUE(m_sheet->ok([](const std::wstring&, const std::wstring&) { return false; }, refused));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(saved(), before);
}

} // namespace
