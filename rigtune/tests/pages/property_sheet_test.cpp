// The property sheet: its six pages, and what Apply and OK save.
#include <gmock/gmock.h>

#include "rigtune/pages/property_sheet.h"
#include "rigtune/tests/pages/page_fixture.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

const char* const sheet_xml = R"(<configuration><main><screen fullscreen="0" fixedscreen="1"/></main><devices>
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
    for (size_t i : {size_t(0), size_t(4)}) {
      m_views[i] = std::make_unique<s_fake_view>(m_sheet->pages()[i].page);
      m_sheet->pages()[i].page->open(*m_views[i]);
    }
  }
  void TearDown() override {
    m_sheet.reset();
    page_fixture::TearDown();
  }

  s_fake_view& basic() { return *m_views[0]; }
  s_fake_view& network() { return *m_views[4]; }
  std::string saved() { return m_folder.read("configuration.xml"); }

  s_password_store m_passwords;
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
  EXPECT_THAT(network().messages_text(), ElementsAre(L"Please enter an integer between 30000 and 50000."));

  network().type(s_network_page::id_remote_port, L"43300");
  EXPECT_EQ(m_sheet->apply(), -1);
  EXPECT_FALSE(m_sheet->modified());
  EXPECT_THAT(saved(), HasSubstr(R"(fullscreen="1")"));
  EXPECT_THAT(saved(), HasSubstr(R"(port="43300")"));

  m_folder.write("configuration.xml", "");
  EXPECT_EQ(m_sheet->apply(), -1);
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

} // namespace
