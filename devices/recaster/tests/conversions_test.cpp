/*
 * Checks compose_sentence end to end through a real composer. The tests cover the golden text for
 * each supported payload type, and no sentence for a wrong formatter, a short talker, an
 * unsupported type or a null payload. They also check that depth payloads without a bottom produce
 * nothing, while the shallowest real depth still composes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "devices/recaster/nmea_conversions.h"
#include "shared/fourcc.h"
#include "shared/s_data_navigation.h"

using namespace s_core;
using namespace s_core::s_data;
using s_core::s_devices::compose_sentence;
using s_core::s_nmea::s_nmea_composer;

namespace {

// The composed text, or "" when the payload yields no sentence.
std::string sentence_of(uint32_t type, const void* payload) {
  // A fresh composer per call keeps any header or fields of an earlier case out of the result.
  s_nmea_composer c;
  return compose_sentence(type, payload, c) ? std::string(c.compose()) : std::string();
}

s_temperature_struct temperature(const wchar_t* formatter, const wchar_t* talker, double t, uint8_t before,
                                 uint8_t after) {
  s_temperature_struct p;
  p.formatter = formatter;
  p.talker = talker;
  p.temperature = t;
  p.digits_before = before;
  p.digits_after = after;
  return p;
}

s_depth_struct depth(const wchar_t* formatter, double d) {
  s_depth_struct p;
  p.formatter = formatter;
  p.talker = L"SD";
  p.depth = d;
  return p; // digit counts 3 and 2 by default
}

} // namespace

TEST(conversions, golden_sentences_of_each_row) {
  const auto mtw = temperature(L"MTW", L"SD", 12.34, 2, 1);
  // With the default 3 and 2 digits, 7.5 scales to 750 and is written "007.50".
  const auto dbk = depth(L"DBK", 7.5);
  const auto dbt = depth(L"DBT", 12.345);
  const auto dbs = depth(L"DBS", 1.2);
  s_trawl_depth_struct tpt;
  tpt.formatter = L"TPT";
  tpt.talker = L"TS";
  tpt.depth = 123.4;
  // Four integer digits pad 123.4 to "0123.4".
  tpt.digits_before = 4;
  s_catch_trawl_struct tfi;
  tfi.formatter = L"TFI";
  tfi.talker = L"TS";
  tfi.sensors[0] = 1;
  tfi.sensors[1] = 0;
  tfi.sensors[2] = 2;
  tfi.sensors[3] = 3; // the sentence carries three sensors

  EXPECT_EQ(sentence_of(fourcc("TPW1"), &mtw), "$SDMTW,12.3,C*04\r\n");
  EXPECT_EQ(sentence_of(fourcc("DPH1"), &dbk), "$SDDBK,,f,007.50,M,,F*2B\r\n");
  EXPECT_EQ(sentence_of(fourcc("DPH1"), &dbt), "$SDDBT,,f,012.35,M,,F*33\r\n");
  EXPECT_EQ(sentence_of(fourcc("DPH1"), &dbs), "$SDDBS,,f,001.20,M,,F*32\r\n");
  EXPECT_EQ(sentence_of(fourcc("TDS1"), &tpt), "$TSTPT,,M,,P,0123.4,M*1D\r\n");
  EXPECT_EQ(sentence_of(fourcc("TFI1"), &tfi), "$TSTFI,1,0,2*43\r\n");
}

TEST(conversions, nothing_without_the_rows_formatter_or_a_talker) {
  const auto empty_formatter = temperature(L"", L"SD", 12.3, 2, 1);
  const auto other_formatter = temperature(L"DBT", L"SD", 12.3, 2, 1);
  const auto short_talker = temperature(L"MTW", L"S", 12.3, 2, 1);
  const auto dbx = depth(L"DBX", 7.5);
  // compose_depth accepts only DBT, DBK and DBS, so a depth payload labelled MTW is refused.
  const auto mtw_as_depth = depth(L"MTW", 7.5);
  EXPECT_EQ(sentence_of(fourcc("TPW1"), &empty_formatter), "");
  EXPECT_EQ(sentence_of(fourcc("TPW1"), &other_formatter), "");
  EXPECT_EQ(sentence_of(fourcc("TPW1"), &short_talker), "");
  EXPECT_EQ(sentence_of(fourcc("DPH1"), &dbx), "");
  EXPECT_EQ(sentence_of(fourcc("DPH1"), &mtw_as_depth), "");
  s_position_struct pos;
  pos.formatter = L"MTW";
  pos.talker = L"GP";
  // POS1 has no conversion, whatever its formatter claims.
  EXPECT_EQ(sentence_of(fourcc("POS1"), &pos), "");
  // compose_sentence refuses a null payload before looking at the type.
  EXPECT_EQ(sentence_of(fourcc("TPW1"), nullptr), "");
}

// The bottom search's "no bottom" is 0; a recording or a peer may carry
// worse. None of it reaches a plotter as a depth.
TEST(conversions, a_depth_packet_without_a_bottom_makes_no_sentence) {
  // Zero, negative zero, negative depths, NaN and both infinities must each yield an empty result.
  for (const double d : {0.0, -0.0, -3.5, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    const auto dbt = depth(L"DBT", d);
    EXPECT_EQ(sentence_of(fourcc("DPH1"), &dbt), "") << d;
  }
  const auto shallowest = depth(L"DBT", 0.01);
  // 0.01 scales to 1 at two fraction digits and is written "000.01".
  EXPECT_EQ(sentence_of(fourcc("DPH1"), &shallowest), "$SDDBT,,f,000.01,M,,F*37\r\n");
}
