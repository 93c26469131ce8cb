// Type code and trawl type decoding, and reading a device element.
#include <gmock/gmock.h>

#include "devices/pingnode/sounder_config.h"
#include "devices/pingnode/transceiver_type.h"
#include "platform/utf16.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_devices::s_ktrb_network;

// Each case decodes one code into a fresh config whose type_code is preset to 99. A refused code
// must return false and leave type_code and both channel kinds at 0, so the preset is overwritten
// even on refusal. For example, 65 and 197 are refused, while their neighbours 64, 66 and 196, 198
// are taken.
TEST(transceiver_type, code_table) {
  struct s_case {
    uint32_t code;
    bool taken;
    uint8_t stored;
    // Expected LF and HF channel kinds after decoding the code.
    uint32_t lf, hf;
  };
  const s_case cases[] = {
      {0, true, 0, 0, 0},     {63, true, 63, 0, 0},         {64, true, 64, 1, 0},   {66, true, 66, 1, 0},
      {67, true, 67, 2, 0},   {65, false, 0, 0, 0},         {132, true, 132, 0, 1}, {140, true, 140, 0, 2},
      {128, false, 0, 0, 0},  {136, false, 0, 0, 0},        {196, true, 196, 1, 1}, {198, true, 198, 1, 1},
      {207, true, 207, 2, 2}, {192, false, 0, 0, 0},        {193, false, 0, 0, 0},  {194, false, 0, 0, 0},
      {195, false, 0, 0, 0},  {197, false, 0, 0, 0},        {200, false, 0, 0, 0},  {201, false, 0, 0, 0},
      {202, false, 0, 0, 0},  {203, false, 0, 0, 0},        {205, false, 0, 0, 0},  {100, true, 100, 1, 0},
      {256, false, 0, 0, 0},  {0xFFFFFFFF, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    s_data::s_cfg_sounder_struct config;
    // A preset that no case expects, so an untouched field cannot pass for a stored one.
    config.type_code = 99;
    EXPECT_EQ(decode_type_code(config, c.code), c.taken) << c.code;
    EXPECT_EQ(config.type_code, c.stored) << c.code;
    EXPECT_EQ(config.lf_channel_kind, c.lf) << c.code;
    EXPECT_EQ(config.hf_channel_kind, c.hf) << c.code;
  }
}

// Two decodes on one config. The type code follows the last call, but each channel kind keeps the
// highest value seen. 207 sets both kinds to 2; 64 alone would give LF 1 and HF 0, yet both stay
// at 2.
TEST(transceiver_type, channel_kinds_are_only_raised) {
  s_data::s_cfg_sounder_struct config;
  decode_type_code(config, 207); // both kinds 2
  decode_type_code(config, 64);  // LF kind 1 would lower it
  EXPECT_EQ(config.type_code, 64);
  EXPECT_EQ(config.lf_channel_kind, 2u);
  EXPECT_EQ(config.hf_channel_kind, 2u);
}

// The result depends on the type code already in the config. Under 196, 3 from 0 becomes 3, 5 from
// 2 stays 2, and 0 from 2 becomes 0. Under 66, both 0 and 7 from 0 become 1, while 4 from 4 stays
// 4. Under 67, 0 stays 0.
TEST(transceiver_type, trawl_type) {
  struct s_case {
    uint8_t type_code;
    uint32_t before, value, after;
  };
  const s_case cases[] = {
      {196, 0, 3, 3}, {196, 2, 5, 2}, {196, 2, 0, 0}, {66, 0, 0, 1},
      {66, 0, 7, 1},  {66, 4, 4, 4},  {67, 0, 0, 0},
  };
  for (const auto& c : cases) {
    s_data::s_cfg_sounder_struct config;
    config.type_code = c.type_code;
    config.trawl_type = c.before;
    decode_trawl_type(config, c.value);
    EXPECT_EQ(config.trawl_type, c.after) << int(c.type_code) << " " << c.value;
  }
}

// The children are read in order, so the second link's id, lan1, wins over lan0. An unreadable shc
// of "x" and a missing shb both read as 0.0. The unknown child changes no checked field.
TEST(sounder_config, children_in_document_order) {
  const s_config_node node{
      L"device",
      {{L"id", L"KTRB1"}},
      {{L"link", {{L"id", L"lan0"}}, {}},
       {L"config", {{L"sn", L"4711"}, {L"type", L"196"}}, {}},
       {L"termosensor", {{L"sensor_type", L"2"}, {L"sha", L"0.001"}, {L"shc", L"x"}}, {}},
       {L"hf_freq", {{L"freq", L"120000"}}, {}},
       {L"lf_freq", {{L"freq", L"38000"}, {L"trawl_type", L"3"}}, {}},
       {L"info", {{L"crc", L"48879"}, {L"ver", L"515"}}, {}},
       {L"unknown", {{L"x", L"1"}}, {}},
       {L"link", {{L"id", L"lan1"}}, {}}}};
  s_sounder_config config;
  read_sounder_config(node, config);
  const auto& r = config.record;
  EXPECT_EQ(r.source_id, L"KTRB1");
  EXPECT_EQ(config.link_id, L"lan1");
  EXPECT_EQ(r.serial_number, 4711u);
  EXPECT_EQ(r.type_code, 196);
  EXPECT_EQ(r.sensor_type, 2u);
  EXPECT_DOUBLE_EQ(r.sha, 0.001);
  EXPECT_EQ(r.shb, 0.0);
  EXPECT_EQ(r.shc, 0.0);
  EXPECT_EQ(r.hf_frequency, 120000u);
  EXPECT_EQ(r.lf_frequency, 38000u);
  EXPECT_EQ(r.trawl_type, 3u);
  // 48879 in decimal is 0xBEEF, and ver 515 is 0x0203.
  EXPECT_EQ(r.crc, 0xBEEF);
  EXPECT_EQ(r.version, 0x0203);
}

// A hand-edited number the reader cannot take reads as 0, and the log says
// which device, attribute and text, as does the list of refused numbers
// (which the display's start notice names); blanks round a number are no
// fault.
TEST(sounder_config, numbers_it_cannot_take_are_logged_and_read_as_zero) {
  struct s_case {
    const wchar_t* child;
    const wchar_t* attribute;
    const wchar_t* text;
    // The expected log fragment names the attribute and its text, and for integers the accepted
    // range.
    const char* said; // empty: taken
  };
  // Integers beyond 32 bits, a sign, trailing letters or a value over a field's range are refused.
  // For sha, a comma separator and nan are refused. Blanks around 4294967295 and the exponent form
  // 1e-3 are taken.
  const s_case cases[] = {
      {L"config", L"sn", L"eleven", "'sn' = 'eleven' is not a whole number from 0 to 4294967295"},
      {L"config", L"sn", L"99999999999999999999", "'sn' = '99999999999999999999' is not a whole number"},
      {L"config", L"sn", L"4294967296", "'sn' = '4294967296' is not a whole number"},
      {L"config", L"sn", L"-5", "'sn' = '-5' is not a whole number"},
      {L"config", L"sn", L"12abc", "'sn' = '12abc' is not a whole number"},
      {L"config", L"type", L"300", "'type' = '300' is not a whole number from 0 to 255"},
      {L"info", L"crc", L"65536", "'crc' = '65536' is not a whole number from 0 to 65535"},
      {L"info", L"ip4", L"300", "'ip4' = '300' is not a whole number from 0 to 255"},
      {L"lf_freq", L"freq", L"4294967297", "'freq' = '4294967297' is not a whole number"},
      {L"termosensor", L"sha", L"0,001", "'sha' = '0,001' is not a number"},
      {L"termosensor", L"sha", L"nan", "'sha' = 'nan' is not a number"},
      {L"config", L"sn", L" 4294967295 ", ""},
      {L"termosensor", L"sha", L"1e-3", ""},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(s_core::s_platform::to_utf8(c.text));
    s_core::s_test::s_log_capture log;
    const s_config_node node{L"device", {{L"id", L"DEV7"}}, {{c.child, {{c.attribute, c.text}}, {}}}};
    s_sounder_config config;
    read_sounder_config(node, config);
    const auto& r = config.record;
    if (*c.said) {
      // Each node holds a single attribute, so every integer field here must stay 0. One sum of
      // unsigned fields checks them all; sha, being a double, is checked on its own.
      EXPECT_EQ(r.serial_number + r.type_code + r.crc + config.ip[3], 0u);
      if (std::wstring(c.child) == L"lf_freq") {
        EXPECT_EQ(r.lf_frequency, 0u);
      }
      EXPECT_EQ(r.sha, 0.0);
      // Exactly one warning per refusal, carrying the device id DEV7.
      ASSERT_EQ(log.count_lines("|WARNING|\tTransceiver 'DEV7': "), 1u);
      EXPECT_EQ(log.count_lines(c.said), 1u) << testing::PrintToString(log.messages());
      // The refused list renders as child, attribute and the quoted text.
      EXPECT_EQ(refused_numbers_text(config.refused),
                std::wstring(c.child) + L" " + c.attribute + L"=\"" + c.text + L"\"");
    } else {
      // The two accepted cases set either the serial or sha, and neither logs nor records a
      // refusal.
      EXPECT_TRUE(r.serial_number == 4294967295u || r.sha == 0.001);
      EXPECT_TRUE(log.lines().empty());
      EXPECT_TRUE(config.refused.empty());
    }
  }
}

TEST(sounder_config, trawl_decoded_with_the_type_code_known_then) {
  // The trawl word comes before the type code here, so it is not made 1.
  const s_config_node node{L"device",
                           {{L"id", L"T"}},
                           {{L"lf_freq", {{L"trawl_type", L"0"}}, {}}, {L"config", {{L"type", L"66"}}, {}}}};
  s_sounder_config config;
  read_sounder_config(node, config);
  // The type code is still taken from the later config child.
  EXPECT_EQ(config.record.type_code, 66);
  EXPECT_EQ(config.record.trawl_type, 0u);
  EXPECT_EQ(config.record.lf_frequency, 0u); // missing attribute reads as 0
}

// A later child overwrites an earlier one, its refusal too; a long text is
// named by its beginning.
TEST(sounder_config, refused_numbers_follow_the_child_that_counts) {
  // A hundred nines overflow any 32-bit frequency and are refused.
  const std::wstring long_text(100, L'9');
  const s_config_node node{L"device",
                           {{L"id", L"T"}},
                           {{L"config", {{L"sn", L"eleven"}}, {}},
                            {L"config", {{L"sn", L"11"}}, {}},
                            {L"hf_freq", {{L"freq", long_text}}, {}}}};
  s_core::s_test::s_log_capture log;
  s_sounder_config config;
  read_sounder_config(node, config);
  EXPECT_EQ(config.record.serial_number, 11u);
  // The second config child replaces both the first one's serial and its refusal, so only the
  // hf_freq refusal is left. Its text is cut to its first 24 characters, followed by "...".
  EXPECT_EQ(refused_numbers_text(config.refused), L"hf_freq freq=\"" + long_text.substr(0, 24) + L"...\"");
}
