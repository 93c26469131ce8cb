// Named parameters into the pending settings body, and the queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/pingnode/sounder_param_table.h"
#include "devices/pingnode/sounder_queries.h"
#include "devices/pingnode/tests/capture_port.h"
#include "devices/pingnode/tests/script_random.h"
#include "platform/utf16.h"
#include "shared/s_variant.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_devices::s_ktrb_network;

namespace {

// Builds the device node that apply_config reads: the config child's type picks the model, and the
// lf_freq child's trawl_type picks the trawl configuration, where "0" gives none for type 196.
s_config_node device_node(const wchar_t* type, const wchar_t* trawl_type) {
  return {
      L"device",
      {{L"id", L"KTRB1"}},
      {{L"config", {{L"sn", L"1"}, {L"type", type}}, {}}, {L"lf_freq", {{L"trawl_type", trawl_type}}, {}}}};
}

// Each test gets one control over a scripted random source and a capturing port; cases that need a
// different model or trawl type build their own control instead of reconfiguring this one.
class sounder_params : public testing::Test {
protected:
  void configure(const wchar_t* type, const wchar_t* trawl_type = L"0") {
    m_control.apply_config(device_node(type, trawl_type));
  }

  // These helpers wrap one value in a variant and return set_param's answer, which the tests read
  // either as accepted or as changed, depending on the parameter.
  bool blob(const wchar_t* name, std::vector<uint8_t> bytes) {
    s_variant v;
    v.set_blob_copy(bytes.data(), uint32_t(bytes.size()));
    return m_control.set_param(name, &v);
  }
  bool uchar(const wchar_t* name, unsigned char value) {
    s_variant v;
    v.set_uchar(value);
    return m_control.set_param(name, &v);
  }
  bool real(const wchar_t* name, double value) {
    s_variant v;
    v.set_double(value);
    return m_control.set_param(name, &v);
  }
  // Returns -1 when the query fails or answers with something other than a byte, so a missing
  // answer is never mistaken for a stored 0.
  int query_byte(const wchar_t* name) {
    s_variant v;
    if (!answer_query(m_control.snapshot(), name, &v) || v.kind != var_uchar)
      return -1;
    return v.value.uc;
  }
  // The checks only record failures: the integer is returned whatever the query did.
  int min_pingrate() {
    s_variant v;
    EXPECT_TRUE(answer_query(m_control.snapshot(), L"min_pingrate", &v));
    EXPECT_EQ(v.kind, uint32_t(var_int));
    return v.value.i;
  }

  s_script_random m_random;
  s_capture_port m_port;
  // The random source and port are declared first, so they are constructed before the control that
  // is built with them.
  s_sounder_control m_control{m_random, m_port, 4096};
};

} // namespace

// The expected divisors here and in the velocity test all equal 40,000,000 divided by the
// velocity, rounded up: 26666.7 becomes 26667 at 1500.
TEST_F(sounder_params, construction_sets_the_divisor_for_1500) {
  EXPECT_EQ(get_le16(&m_control.pending()[body::sample_divisor]), 26667);
  EXPECT_EQ(m_control.pending()[body::ping_mode], 0);
}

// Blob layouts used below: bytes 0 to 3 hold the channel and bytes 4 to 7 the value; the 12-byte
// trawl rows carry an up flag at byte 4 and the value at byte 8; set_ranges carries the up flag at
// byte 4 and a little-endian range at bytes 6 and 7.
TEST_F(sounder_params, parameter_to_pending_bytes) {
  struct s_case {
    const wchar_t* name;
    std::vector<uint8_t> value;
    bool trawl;
    size_t at;
    const wchar_t* query; // answers that byte, or null
  };
  // Channel 2 lands on the LF byte just as 0 does, and with a trawl configuration the LF gain and
  // 12 dB bytes move from 11 and 16 to 20 and 21.
  const s_case cases[] = {
      {L"set_trawl_mode", {7, 0, 0, 0}, false, 12, L"tvg_lf"},
      {L"set_power", {1, 0, 0, 0, 7, 0, 0, 0}, false, 37, L"power_hf"},
      {L"set_power", {0, 0, 0, 0, 7, 0, 0, 0}, false, 13, L"power_lf"},
      {L"set_power", {2, 0, 0, 0, 7, 0, 0, 0}, false, 13, L"power_lf"},
      {L"set_tvg", {1, 0, 0, 0, 7, 0, 0, 0}, false, 36, L"tvg_hf"},
      {L"set_tvg", {0, 0, 0, 0, 7, 0, 0, 0}, false, 12, L"tvg_lf"},
      {L"set_tvg_trawl", {0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0}, true, 17, L"tvg_up_lf"},
      {L"set_tvg_trawl", {0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0}, true, 19, L"tvg_down_lf"},
      {L"set_gain_trawl", {0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0}, true, 16, L"gain_up_lf"},
      {L"set_gain_trawl", {0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0}, true, 18, L"gain_down_lf"},
      {L"set_fm", {1, 0, 0, 0, 7, 0, 0, 0}, false, 34, L"fm_hf"},
      {L"set_fm", {0, 0, 0, 0, 7, 0, 0, 0}, false, 10, L"fm_lf"},
      {L"set_add_12db", {1, 0, 0, 0, 7, 0, 0, 0}, false, 40, L"12db_hf"},
      {L"set_add_12db", {0, 0, 0, 0, 7, 0, 0, 0}, false, 16, L"12db_lf"},
      {L"set_add_12db", {0, 0, 0, 0, 7, 0, 0, 0}, true, 21, L"12db_lf"},
      {L"set_gain", {1, 0, 0, 0, 7, 0, 0, 0}, false, 35, L"gain_hf"},
      {L"set_gain", {0, 0, 0, 0, 7, 0, 0, 0}, false, 11, L"gain_lf"},
      {L"set_gain", {0, 0, 0, 0, 7, 0, 0, 0}, true, 20, L"gain_lf"},
      {L"set_ranges", {1, 0, 0, 0, 0, 0, 7, 0}, false, 32, nullptr},
      {L"set_ranges", {0, 0, 0, 0, 0, 0, 7, 0}, false, 8, nullptr},
      {L"set_ranges", {0, 0, 0, 0, 1, 0, 7, 0}, true, 8, nullptr},
      {L"set_ranges", {0, 0, 0, 0, 0, 0, 7, 0}, true, 10, nullptr},
  };
  // A fresh control per case starts every case from the constructed pending body, so no earlier
  // case's byte leaks into the comparison.
  for (const auto& c : cases) {
    s_script_random random;
    s_capture_port port;
    s_sounder_control control(random, port, 4096);
    // 196 without a trawl word has no trawl configuration; with type 3 it has.
    control.apply_config(device_node(L"196", c.trawl ? L"3" : L"0"));
    const s_settings_body before = control.pending();
    s_variant v;
    v.set_blob_copy(c.value.data(), uint32_t(c.value.size()));
    EXPECT_TRUE(control.set_param(c.name, &v)) << c.name;
    // Comparing the whole body, not only byte `at`, fails a parameter that also touches any other
    // byte.
    s_settings_body expected = before;
    expected[c.at] = 7;
    EXPECT_EQ(control.pending(), expected) << c.name << " byte " << c.at;
    if (c.query) {
      s_variant answer;
      EXPECT_TRUE(answer_query(control.snapshot(), c.query, &answer)) << c.query;
      EXPECT_EQ(answer.kind, uint32_t(var_uchar));
      EXPECT_EQ(answer.value.uc, 7) << c.query;
    }
    EXPECT_TRUE(port.frames.empty()) << c.name; // parameters only change the pending body
  }
}

// Setting gain or ranges to the value already pending returns false; 0x2C, 0x01 is little-endian
// 300.
TEST_F(sounder_params, gain_and_ranges_report_whether_they_changed) {
  configure(L"196");
  EXPECT_TRUE(blob(L"set_gain", {0, 0, 0, 0, 9, 0, 0, 0}));
  EXPECT_FALSE(blob(L"set_gain", {0, 0, 0, 0, 9, 0, 0, 0}));
  EXPECT_EQ(query_byte(L"gain_lf"), 9);
  EXPECT_TRUE(blob(L"set_ranges", {1, 0, 0, 0, 0, 0, 0x2C, 0x01}));
  EXPECT_FALSE(blob(L"set_ranges", {1, 0, 0, 0, 0, 0, 0x2C, 0x01}));
  EXPECT_EQ(get_le16(&m_control.pending()[body::ch1_range]), 300);
  EXPECT_TRUE(blob(L"set_power", {0, 0, 0, 0, 0, 0, 0, 0})); // the others are always true
}

// Each refusal must log its line exactly once. A value of a kind the table has no row for under
// that name (an int velocity, a bool ext_synchro) is reported as not found, while a double
// velocity outside the accepted range (0, -1500, 600, 1700.5) is reported as the wrong type.
TEST_F(sounder_params, refused_values_leave_the_state_alone) {
  configure(L"196");
  const s_settings_body before = m_control.pending();
  struct s_case {
    const wchar_t* name;
    std::function<void(s_variant&)> set;
    const char* line;
  };
  const s_case cases[] = {
      {L"set_gain", [](s_variant& v) { v.set_uchar(1); },
       "|-ERROR-|\tNot right type of variable: 'set_gain'"},
      {L"set_power", [](s_variant& v) { v.set_blob_copy("1234567", 7); },
       "|-ERROR-|\tNot right type of variable: 'set_power'"},
      {L"set_tvg_trawl", [](s_variant& v) { v.set_blob_copy("12345678", 8); },
       "|-ERROR-|\tNot right type of variable: 'set_tvg_trawl'"},
      {L"enable_ping", [](s_variant& v) { v.set_int(1); },
       "|-ERROR-|\tNot right type of variable: 'enable_ping'"},
      {L"enable_ping", [](s_variant&) {}, "|-ERROR-|\tNot right type of variable: 'enable_ping'"},
      {L"set_velocity", [](s_variant& v) { v.set_int(1500); },
       "|WARNING|\tCannot find param: 'set_velocity'"},
      {L"set_ext_synchro", [](s_variant& v) { v.set_bool(true); },
       "|WARNING|\tCannot find param: 'set_ext_synchro'"},
      {L"set_velocity", [](s_variant& v) { v.set_double(0); },
       "|-ERROR-|\tNot right type of variable: 'set_velocity'"},
      {L"set_velocity", [](s_variant& v) { v.set_double(-1500); },
       "|-ERROR-|\tNot right type of variable: 'set_velocity'"},
      {L"set_velocity", [](s_variant& v) { v.set_double(600); },
       "|-ERROR-|\tNot right type of variable: 'set_velocity'"},
      {L"set_velocity", [](s_variant& v) { v.set_double(1700.5); },
       "|-ERROR-|\tNot right type of variable: 'set_velocity'"},
      {L"no_such", [](s_variant& v) { v.set_uchar(1); }, "|WARNING|\tCannot find param: 'no_such'"},
  };
  for (const auto& c : cases) {
    s_test::s_log_capture log;
    s_variant v;
    c.set(v);
    EXPECT_FALSE(m_control.set_param(c.name, &v)) << c.line;
    EXPECT_EQ(log.count_lines(c.line), 1u) << c.line << "\n" << log.text();
  }
  // A null variant is refused too, and after every refusal the pending body and the port must be
  // untouched.
  EXPECT_FALSE(m_control.set_param(L"set_gain", nullptr));
  EXPECT_EQ(m_control.pending(), before);
  EXPECT_TRUE(m_port.frames.empty());
  s_test::s_log_capture log;
  s_variant v;
  // Queries have their own names: "gain" answers nothing and warns once.
  EXPECT_FALSE(answer_query(m_control.snapshot(), L"gain", &v));
  EXPECT_EQ(log.count_lines("|WARNING|\tCannot find param: 'gain'"), 1u);
}

TEST_F(sounder_params, velocity_sets_the_divisor_within_the_plausible_range) {
  EXPECT_TRUE(real(L"set_velocity", 1300));
  EXPECT_EQ(get_le16(&m_control.pending()[body::sample_divisor]), 30770); // 30769.2 rounded up
  EXPECT_TRUE(real(L"set_velocity", 1700));
  EXPECT_EQ(get_le16(&m_control.pending()[body::sample_divisor]), 23530);
}

// Per model, the expected modes show which channels exist: 196 gives 2 for both, 1 for HF only and
// 0 for LF only; 64 and 0 act as LF-only and 132 as HF-only, so enabling just a missing channel
// leaves the mode as it was.
TEST_F(sounder_params, ping_mode_follows_the_present_and_enabled_channels) {
  struct s_case {
    const wchar_t* type;
    bool lf, hf;
    uint8_t mode; // 9: unchanged from the 5 planted before
  };
  const s_case cases[] = {
      {L"196", true, true, 2}, {L"196", false, true, 1}, {L"196", true, false, 0}, {L"196", false, false, 9},
      {L"64", true, true, 0},  {L"64", false, true, 9},  {L"132", true, true, 1},  {L"132", true, false, 9},
      {L"0", true, true, 0},   {L"0", false, true, 9},
  };
  for (const auto& c : cases) {
    s_script_random random;
    s_capture_port port;
    s_sounder_control control(random, port, 4096);
    control.apply_config(device_node(c.type, L"0"));
    // Both flags start false; set the wanted pair with 5 planted as the mode.
    s_variant v;
    // The LF flag is set first and the planted 5 is written just before the HF call, so the mode
    // the test reads is the one computed on that second call.
    uint8_t lf[8] = {0, 0, 0, 0, c.lf}, hf[8] = {1, 0, 0, 0, c.hf};
    v.set_blob_copy(lf, 8);
    control.set_param(L"enable_frequency", &v);
    v.set_blob_copy(hf, 8);
    // pending() is read-only, so const_cast is how the sentinel gets into the body.
    const_cast<s_settings_body&>(control.pending())[body::ping_mode] = 5;
    EXPECT_TRUE(control.set_param(L"enable_frequency", &v));
    EXPECT_EQ(control.pending()[body::ping_mode], c.mode == 9 ? 5 : c.mode)
        << std::wstring(c.type) << " lf " << c.lf << " hf " << c.hf;
  }
}

// Expected periods are the two-way travel time in milliseconds plus 70, never below 100: 300 m at
// 1500 gives 600/1500 s = 400 ms, so 470; at 1600 it gives 375 + 70; 800 m gives 1000 + 70.
TEST_F(sounder_params, min_pingrate) {
  configure(L"196");
  EXPECT_EQ(min_pingrate(), 100); // not pinging
  uchar(L"enable_ping", 1);
  EXPECT_EQ(min_pingrate(), 100); // mode 0, range 0
  blob(L"enable_frequency", {1, 0, 0, 0, 1, 0, 0, 0});
  blob(L"set_ranges", {1, 0, 0, 0, 0, 0, 0x2C, 0x01}); // 300 m on channel 1
  EXPECT_EQ(min_pingrate(), 470);
  real(L"set_velocity", 1600);
  EXPECT_EQ(min_pingrate(), 445); // 375 + 70
  blob(L"enable_frequency", {0, 0, 0, 0, 1, 0, 0, 0});
  blob(L"set_ranges", {0, 0, 0, 0, 0, 0, 0x20, 0x03}); // 800 m on channel 0, mode 2
  EXPECT_EQ(min_pingrate(), 1070);
}

// At 1500, the 400 m lower range gives 533 + 70 = 603 and the 100 m upper range 133 + 70 = 203, so
// trawl type 3 is timed by the upper range and types 1, 2 and 4 by the lower.
TEST_F(sounder_params, min_pingrate_by_trawl_type) {
  // Upper range 100, lower range 400, LF only: mode 0.
  const std::pair<const wchar_t*, int> cases[] = {{L"1", 603}, {L"2", 603}, {L"3", 203}, {L"4", 603}};
  for (const auto& [trawl, period] : cases) {
    s_script_random random;
    s_capture_port port;
    s_sounder_control control(random, port, 4096);
    control.apply_config(device_node(L"64", trawl));
    s_variant v;
    v.set_uchar(1);
    control.set_param(L"enable_ping", &v);
    // The upper blob sets the up flag at byte 4 with range 100; the lower one carries 0x0190,
    // which is 400.
    const uint8_t upper[8] = {0, 0, 0, 0, 1, 0, 100, 0}, lower[8] = {0, 0, 0, 0, 0, 0, 0x90, 0x01};
    v.set_blob_copy(upper, 8);
    control.set_param(L"set_ranges", &v);
    v.set_blob_copy(lower, 8);
    control.set_param(L"set_ranges", &v);
    s_variant answer;
    answer_query(control.snapshot(), L"min_pingrate", &answer);
    EXPECT_EQ(answer.value.i, period) << std::wstring(trawl);
  }
}

// Every row of the table: a value of its kind and size is taken, a blob one
// byte short is refused, and a row that names settings-body bytes puts the
// value at each of them, on the channel and transducer that name it.
TEST_F(sounder_params, every_table_row_is_taken_where_it_says) {
  // The first call uses an all-zero value of the row's exact size and must log no refusal; for
  // blob rows a second call one byte short must be refused with exactly one error line.
  for (const auto& row : sounder_param_table) {
    const std::string name = s_platform::to_utf8(row.name);
    s_variant v;
    std::vector<uint8_t> block(row.size, 0);
    if (row.kind == var_blob)
      v.set_blob_copy(block.data(), row.size);
    else if (row.kind == var_double)
      v.set_double(1500);
    else if (row.kind == var_uchar)
      v.set_uchar(0);
    else
      ADD_FAILURE() << name << ": a kind this test cannot make";
    s_test::s_log_capture log;
    m_control.set_param(row.name, &v);
    EXPECT_EQ(log.count("Cannot find param") + log.count("Not right type"), 0u) << name << "\n" << log.text();
    if (row.kind == var_blob) {
      v.set_blob_copy(block.data(), row.size - 1);
      EXPECT_FALSE(m_control.set_param(row.name, &v)) << name;
      EXPECT_EQ(log.count_lines("|-ERROR-|\tNot right type of variable: '" + name + "'"), 1u) << name;
    }

    // Each place pairs a body offset from the row with the channel byte and up flag that should
    // route the value there, plus whether a trawl configuration is needed for that offset to be
    // used.
    struct s_place {
      int8_t at;
      bool trawl;
      uint8_t channel, up;
    };
    const s_place places[] = {{row.lf, false, 0, 0},
                              {row.hf, false, 1, 0},
                              {row.trawl_up, true, 0, 1},
                              {row.trawl_down, true, 0, 0}};
    for (const auto& place : places) {
      // Rows mark offsets they never write with no_byte, so those places are skipped.
      if (place.at == no_byte)
        continue;
      s_script_random random;
      s_capture_port port;
      s_sounder_control control(random, port, 4096);
      // A fresh control per place keeps bytes written for one place from satisfying the check for
      // another.
      control.apply_config(device_node(L"196", place.trawl ? L"3" : L"0"));
      std::vector<uint8_t> value(row.size, 0);
      value[0] = place.channel;
      if (row.size > 4)
        value[4] = place.up;
      // 0x5A is written at the row's value offset, and for word rows 0x01 goes in the following
      // byte, so both bytes of a 16-bit field must land at consecutive body offsets.
      value[row.value_at] = 0x5A;
      if (row.word)
        value[row.value_at + 1] = 0x01;
      s_variant given;
      given.set_blob_copy(value.data(), row.size);
      control.set_param(row.name, &given);
      EXPECT_EQ(control.pending()[size_t(place.at)], 0x5A) << name << " byte " << int(place.at);
      if (row.word) {
        EXPECT_EQ(control.pending()[size_t(place.at) + 1], 0x01) << name << " byte " << int(place.at) + 1;
      }
    }
  }
}
