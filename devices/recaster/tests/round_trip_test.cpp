#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/nmea/s_nmea_input.h"
#include "devices/recaster/tests/recaster_fixture.h"
#include "shared/s_data_sounder.h"
#include "tests/support/config_nodes.h"

using s_core::s_test::element;
using namespace recaster_test;

namespace {

// From the third-party capture that the NMEA input's tests replay. 17.9 is
// the value that truncating the scaled fraction wrote back as 17.8.
const std::string captured_mtw = "$INMTW,17.9,C*1B\r\n";

} // namespace

// Bytes on the NMEA input's link become "TPW1" with the sentence's talker and
// precision; the converter turns that back into "NMA1" with the same bytes.
TEST_F(recaster_store_test, a_received_mtw_sentence_comes_back_out_unchanged) {
  s_nmea::s_nmea_input input;
  input.configure(
      element(L"device", {{L"id", L"NMEA1"}},
              {element(L"nmea_in", {}, {element(L"sensor", {{L"id", L"Tmp. Water"}}, {element(L"MTW")})})}));
  input.set_storage(store.get(), L"NMEA1");
  // Subscribed after the input: once the listener has seen the state, so has the input.
  start(recaster_entry(L"nmea", {L"TPW1"}), {fourcc("TPW1"), fourcc("SSS1")});

  // The application's state opens the input.
  s_data::s_server_state_struct state;
  state.mode = 2;
  state.last_byte = 0;
  put(s_proto::packet_type::sss1, state);
  ASSERT_TRUE(out.wait_for([](const s_listener::s_seen& s) { return s.type == fourcc("SSS1"); }));

  std::string bytes = captured_mtw;
  input.on_receive(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()), 0);

  // The input publishes the sentence as received; the converter publishes
  // the one it composed from the temperature. Both carry the same bytes.
  ASSERT_TRUE(out.wait_for([](const s_listener::s_seen& s) { return s.type == nma1; }, 2));
  size_t temperatures = 0;
  std::vector<std::string> sentences;
  for (const auto& s : out.seen()) {
    temperatures += s.type == fourcc("TPW1");
    if (s.type != nma1)
      continue;
    sentences.push_back(s.sentence);
    EXPECT_EQ(s.talker, L"IN");
    EXPECT_EQ(s.formatter, L"MTW");
  }
  EXPECT_EQ(temperatures, 1u);
  EXPECT_EQ(sentences, (std::vector<std::string>{captured_mtw, captured_mtw}));
}
