#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/nmea/s_nmea_outputs.h"

using s_core::s_nmea::s_nmea_outputs;

namespace {

void feed(s_nmea_outputs& o, const wchar_t* talker, const wchar_t* formatter, const std::string& text) {
  o.on_sentence(talker, formatter, reinterpret_cast<const uint8_t*>(text.data()),
                static_cast<uint32_t>(text.size()));
}

std::vector<std::string> written(s_nmea_outputs& o) {
  std::vector<std::string> out;
  o.write_pending([&](const uint8_t* data, uint32_t size) { out.emplace_back(data, data + size); });
  return out;
}

} // namespace

TEST(outputs, each_talker_gets_an_entry_and_only_its_newest_sentence_goes_out) {
  s_nmea_outputs o;
  EXPECT_TRUE(o.empty());
  o.add_formatter(L"DBT");
  o.add_formatter(L"DBT"); // once per formatter
  EXPECT_FALSE(o.empty());

  feed(o, L"TS", L"DBT", "ts 1");
  feed(o, L"SD", L"DBT", "sd 1");
  feed(o, L"TS", L"DBT", "ts 2");
  feed(o, L"SD", L"MTW", "not an output");
  EXPECT_EQ(written(o), (std::vector<std::string>{"ts 2", "sd 1"})); // in order of first appearance
  EXPECT_TRUE(written(o).empty());                                   // nothing new: nothing repeated

  feed(o, L"SD", L"DBT", "a longer sentence of the sounder");
  feed(o, L"SD", L"DBT", "short");
  EXPECT_EQ(written(o), (std::vector<std::string>{"short"}));
  feed(o, L"TS", L"DBT", ""); // an empty sentence is not written
  EXPECT_TRUE(written(o).empty());
}

TEST(outputs, talkers_from_outside_are_bounded) {
  s_nmea_outputs o;
  o.add_formatter(L"DBT");
  for (unsigned i = 0; i < 2 * s_nmea_outputs::max_entries; ++i)
    feed(o, std::to_wstring(i).c_str(), L"DBT", "x");
  EXPECT_EQ(written(o).size(), s_nmea_outputs::max_entries - 1); // the "*" entry holds one place
}
