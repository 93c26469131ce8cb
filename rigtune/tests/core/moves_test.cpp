// A transceiver that answered a change of its address has moved, whatever
// the installer does with the sheet afterwards: the file follows it at once,
// in that and nothing else; every answered change is logged. A save where
// two LAN ports would take the same datagrams is refused, naming both.
#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "rigtune/tests/core/permissions_apply.h"
#include "rigtune/tests/core/rigtune_fixture.h"
#include "shared/i_packet.h"
#include "shared/packet_types.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using testing::HasSubstr;

namespace {

// The transceiver's answer at its new address, as the store hands it on.
void answer_at(s_main_tuner* core, uint32_t serial, uint8_t last_octet) {
  s_data::s_chgset_sounder_struct change;
  change.serial_number = serial;
  const uint8_t ip[4] = {127, 0, 0, last_octet};
  std::memcpy(change.ip, ip, 4);
  change.lf_frequency = 50000;
  change.hf_frequency = 200000;
  s_proto::i_packet* packet =
      s_proto::create_packet(s_proto::packet_type::scn1.code, 0, &change, uint16_t(sizeof change));
  ASSERT_NE(packet, nullptr);
  core->on_packet(packet);
  packet->release();
}

// DEV1 (serial 1001, LINK1) moved from 127.0.0.2 to 127.0.0.9, as a save
// writes it.
std::string moved_text(std::string text) {
  text = replaced(text, R"(ip1="127" ip2="0" ip3="0" ip4="2")", R"(ip1="127" ip2="0" ip3="0" ip4="9")");
  return replaced(text,
                  R"(<link id="LINK1" port="33554559" param="enable_listen:1;enable_send:1;dst:127.0.0.2;)",
                  R"(<link id="LINK1" port="150995071" param="enable_listen:1;enable_send:1;dst:127.0.0.9;)");
}

class moves : public rigtune_fixture {};

TEST_F(moves, the_file_follows_a_moved_transceiver_and_nothing_else) {
  const std::string original = every_kind_text();
  ASSERT_TRUE(start(original)) << m_log.text();
  // Work on the sheet that is the installer's to save or not.
  m_core->set_thermistor(L"DEV2", 4, 0.001125257, 0.00023472, 8.6e-8);
  answer_at(m_core, 1001, 9);
  EXPECT_EQ(m_core->follow_moves(), L"");

  m_folder.write("expected.xml", moved_text(original));
  EXPECT_EQ(saved_tree(), tree_text(read_configuration(m_folder, "expected.xml")));
  EXPECT_TRUE(m_messages.errors.empty());
  EXPECT_EQ(m_log.count_lines("| INFO  |\tTransceiver 'DEV1' (serial 233030000) answered 'change': address "
                              "127.0.0.9 (was 127.0.0.2), LF 50000 Hz, HF 200000 Hz"),
            1u)
      << m_log.text();
  EXPECT_EQ(m_log.count_lines("Configuration follows the transceivers that moved: DEV1 to 127.0.0.9"), 1u);
  // The thermistor is still the sheet's alone; put back, the sheet is the file.
  EXPECT_TRUE(m_core->differs_from_saved());
  m_core->set_thermistor(L"DEV2", 0, 0, 0, 0);
  EXPECT_FALSE(m_core->differs_from_saved());
  // Taken once: nothing more to follow.
  const std::string written = m_folder.read("configuration.xml");
  EXPECT_EQ(m_core->follow_moves(), L"");
  EXPECT_EQ(m_folder.read("configuration.xml"), written);
}

// A transceiver the file does not hold is saved with the rest of the sheet;
// an answer at the same address moves nothing.
TEST_F(moves, nothing_is_written_for_what_the_file_does_not_hold) {
  const std::string original = every_kind_text();
  ASSERT_TRUE(start(original)) << m_log.text();
  answer_at(m_core, 1002, 3);
  s_transceiver_entry entry;
  entry.type_name = L"KTRBn";
  entry.ip = {127, 0, 0, 20};
  entry.online = 1;
  s_data::s_cfg_sounder_struct config;
  config.serial_number = 77;
  m_core->on_transceiver_found(
      entry, config, L"links/ipwire.lci",
      {L"", L"0", L"enable_listen:1;enable_send:1;dst:127.0.0.20;port_listen:40501;"});
  answer_at(m_core, 77, 21);
  EXPECT_EQ(m_core->follow_moves(), L"");
  EXPECT_EQ(m_folder.read("configuration.xml"), original);
  EXPECT_EQ(m_log.count_lines("answered 'change'"), 2u) << m_log.text();
}

// A file that cannot be written is said, naming the transceiver and why;
// the sheet then differs from the file, so a save writes the move later.
TEST_F(moves, a_file_that_cannot_follow_is_said) {
  const std::string original = every_kind_text();
  ASSERT_TRUE(start(original)) << m_log.text();
  answer_at(m_core, 1001, 9);
  namespace fs = std::filesystem;
  const fs::path folder = m_folder.path("");
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  std::wstring said;
  {
    const s_permissions_apply as_an_account;
    said = m_core->follow_moves();
  }
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_THAT(s_platform::to_utf8(said), HasSubstr("The transceivers moved (DEV1 to 127.0.0.9), but the "
                                                   "configuration cannot be saved to '"));
  EXPECT_THAT(s_platform::to_utf8(said), HasSubstr("Permission denied"));
  EXPECT_EQ(m_folder.read("configuration.xml"), original);
  EXPECT_TRUE(m_core->differs_from_saved());
  EXPECT_EQ(m_core->unwritten_moves(), L"DEV1 to 127.0.0.9");
  ASSERT_TRUE(m_core->save_configuration());
  EXPECT_EQ(m_folder.read("configuration.xml").find("dst:127.0.0.2;"), std::string::npos);
  EXPECT_EQ(m_core->unwritten_moves(), L"");
}

// A configuration whose write bits the installer took away is left as it
// is by a save and by a move alike, for whatever account runs the utility:
// the CI runs this as root, with every capability, as installers work.
TEST_F(moves, a_read_only_file_is_kept_from_every_account) {
  namespace fs = std::filesystem;
  const fs::path file = m_folder.path("configuration.xml");
  for (const bool by_a_move : {false, true}) {
    SCOPED_TRACE(by_a_move ? "a move" : "a save");
    const std::string original = every_kind_text();
    ASSERT_TRUE(start(original)) << m_log.text();
    m_core->set_thermistor(L"DEV2", 4, 0.001125257, 0.00023472, 8.6e-8);
    fs::permissions(file, fs::perms(0444));
    std::wstring said;
    if (by_a_move) {
      answer_at(m_core, 1001, 9);
      said = m_core->follow_moves();
    } else {
      EXPECT_FALSE(m_core->save_configuration());
      ASSERT_EQ(m_messages.errors.size(), 1u);
      said = m_messages.errors[0];
    }
    EXPECT_THAT(s_platform::to_utf8(said),
                HasSubstr("(the file cannot be written: it is read-only, mode 0444)"));
    EXPECT_EQ(m_folder.read("configuration.xml"), original);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0444));
    EXPECT_TRUE(m_core->differs_from_saved());
    fs::permissions(file, fs::perms(0644));
    s_core::safe_release(m_core);
    m_messages = {};
  }
}

// A hand edit of the file between two writes (a save, or the write that
// follows a moved transceiver) is not written over unasked: the installer
// is asked, No keeps the edit and the sheet's work unsaved, Yes writes.
TEST_F(moves, a_hand_edit_between_writes_is_asked_about) {
  for (const bool by_a_move : {false, true})
    for (const bool over : {false, true}) {
      SCOPED_TRACE(std::string(by_a_move ? "a move" : "a save") + (over ? ", Yes" : ", No"));
      const std::string original = every_kind_text();
      ASSERT_TRUE(start(original)) << m_log.text();
      m_core->set_thermistor(L"DEV2", 4, 0.001125257, 0.00023472, 8.6e-8);
      // Nothing changed by hand yet: a write asks nothing.
      ASSERT_TRUE(m_core->save_configuration());
      const std::string edited =
          replaced(m_folder.read("configuration.xml"), R"(fullscreen="0")", R"(fullscreen="1")");
      m_folder.write("configuration.xml", edited);
      m_messages.answer = over;
      std::wstring said;
      if (by_a_move) {
        answer_at(m_core, 1001, 9);
        said = m_core->follow_moves();
        EXPECT_EQ(said.empty(), over) << s_platform::to_utf8(said);
        EXPECT_EQ(m_core->unwritten_moves(), over ? L"" : L"DEV1 to 127.0.0.9");
      } else {
        m_core->set_thermistor(L"DEV2", 0, 0, 0, 0);
        EXPECT_EQ(m_core->save_configuration(), over);
        EXPECT_TRUE(m_messages.errors.empty());
      }
      ASSERT_EQ(m_messages.questions.size(), 1u);
      EXPECT_THAT(s_platform::to_utf8(m_messages.questions[0]),
                  HasSubstr("configuration.xml' was changed since the utility last read or saved it"));
      EXPECT_EQ(m_folder.read("configuration.xml") == edited, !over);
      EXPECT_EQ(m_core->differs_from_saved(), !over);
      // What Yes wrote is what the file holds: the next write asks nothing.
      if (over) {
        EXPECT_TRUE(m_core->save_configuration());
        EXPECT_EQ(m_messages.questions.size(), 1u);
      }
      s_core::safe_release(m_core);
      m_messages = {};
    }
}

// A move the file could not take is written with the next one that comes,
// a transceiver that moved again at its latest address alone.
TEST_F(moves, a_move_not_written_goes_with_the_next) {
  ASSERT_TRUE(start(every_kind_text())) << m_log.text();
  namespace fs = std::filesystem;
  const fs::path file = m_folder.path("configuration.xml");
  fs::permissions(file, fs::perms(0444));
  answer_at(m_core, 1001, 9);
  answer_at(m_core, 1002, 7);
  {
    const s_permissions_apply as_an_account;
    EXPECT_THAT(s_platform::to_utf8(m_core->follow_moves()),
                HasSubstr("(DEV1 to 127.0.0.9, DEV2 to 127.0.0.7)"));
  }
  fs::permissions(file, fs::perms(0644));
  answer_at(m_core, 1001, 10);
  {
    const s_permissions_apply as_an_account;
    EXPECT_EQ(m_core->follow_moves(), L"");
  }
  EXPECT_EQ(m_core->unwritten_moves(), L"");
  EXPECT_EQ(m_log.count_lines("Configuration follows the transceivers that moved: DEV2 to 127.0.0.7, DEV1 to "
                              "127.0.0.10"),
            1u)
      << m_log.text();
  const std::string written = m_folder.read("configuration.xml");
  EXPECT_NE(written.find("dst:127.0.0.10;"), std::string::npos);
  EXPECT_NE(written.find("dst:127.0.0.7;"), std::string::npos);
  EXPECT_EQ(written.find("dst:127.0.0.9;"), std::string::npos);
}

// Two LAN ports that listen on one port for one sender: the second would
// receive nothing, so the save is refused and both are named; another
// sender, port or protocol, or a port that does not listen, is no clash.
// A LAN port on network sharing's own port is refused alike.
TEST_F(moves, a_save_where_two_ports_take_the_same_datagrams_is_refused) {
  struct s_case {
    const wchar_t* port; // LINK2's port field
    const wchar_t* param;
    const char* refused; // empty: saved
  };
  const s_case cases[] = {
      {L"33554559",
       L"enable_listen:1;enable_send:1;dst:127.0.0.2;proto:udp;port_listen:40501;port_send:40500;",
       "the LAN ports 'LINK1' and 'LINK2' would both take UDP datagrams on port 40501 from 127.0.0.2, and "
       "one of them would receive nothing"},
      {L"33554559", L"enable_listen:1;dst:127.0.0.2;proto:udp;port_listen:40502;", ""},
      {L"33554559", L"enable_listen:1;dst:127.0.0.2;proto:tcp;port_listen:40501;", ""},
      {L"33554559", L"enable_listen:0;enable_send:1;dst:127.0.0.2;port_listen:40501;", ""},
      {L"0", L"enable_listen:1;port_listen:1045;",
       "the LAN ports 'LINK2' and 'LINK6' would both take UDP datagrams on port 1045 from any sender"},
      // Network sharing listens on its group's UDP port and its server's
      // TCP port, whatever the sender.
      {L"33554559", L"enable_listen:1;dst:127.0.0.2;proto:udp;port_listen:43215;",
       "the network sharing's group port 43215 is also the UDP port the LAN port 'LINK2' listens on"},
      {L"0", L"enable_listen:1;proto:tcp;port_listen:43213;",
       "the network sharing's server port 43213 is also the TCP port the LAN port 'LINK2' listens on"},
      {L"0", L"enable_listen:1;proto:tcp;port_listen:43215;", ""},
      {L"0", L"enable_listen:1;proto:udp;port_listen:43213;", ""},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(s_platform::to_utf8(c.param));
    safe_release(m_core);
    m_messages = {};
    const std::string original = every_kind_text();
    ASSERT_TRUE(start(original)) << m_log.text();
    ASSERT_TRUE(m_core->configure_port({L"LINK2", c.port, c.param}));
    const bool saved = m_core->save_configuration();
    EXPECT_EQ(saved, !*c.refused);
    if (*c.refused) {
      ASSERT_EQ(m_messages.errors.size(), 1u);
      EXPECT_THAT(s_platform::to_utf8(m_messages.errors[0]), HasSubstr(c.refused));
      EXPECT_EQ(m_folder.read("configuration.xml"), original);
      EXPECT_TRUE(m_core->differs_from_saved());
    }
  }
}

} // namespace
