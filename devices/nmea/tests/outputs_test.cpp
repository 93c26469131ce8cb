#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/nmea/s_nmea_outputs.h"
#include "devices/nmea/tests/nmea_test_data.h"

using s_core::s_nmea::s_nmea_outputs;
using strings = std::vector<std::string>;

namespace {

// `own`: composed from the station's own measurement, not relayed.
s_nmea_outputs::e_taken feed(s_nmea_outputs& o, const wchar_t* talker, const wchar_t* formatter,
                             const std::string& text, bool own = false) {
  return o.on_sentence(talker, formatter, reinterpret_cast<const uint8_t*>(text.data()),
                       static_cast<uint32_t>(text.size()), own);
}

strings written(s_nmea_outputs& o) {
  strings out;
  o.write_pending([&](const uint8_t* data, uint32_t size) { out.emplace_back(data, data + size); });
  return out;
}

} // namespace

// A plotter takes one depth: a formatter goes out from the first talker
// heard, its newest sentence once a period; other talkers' are not written.
TEST(outputs, a_formatter_goes_out_from_its_first_talker_only_its_newest_sentence) {
  s_nmea_outputs o;
  EXPECT_TRUE(o.empty());
  o.add_formatter(L"DBT");
  o.add_formatter(L"DBT"); // once per formatter
  EXPECT_FALSE(o.empty());

  EXPECT_EQ(feed(o, L"TS", L"DBT", ts1), s_nmea_outputs::taken);
  EXPECT_EQ(feed(o, L"SD", L"DBT", sd1), s_nmea_outputs::other_talker);
  EXPECT_EQ(feed(o, L"TS", L"DBT", ts2), s_nmea_outputs::taken);
  EXPECT_EQ(feed(o, L"SD", L"MTW", sentence("SDMTW,12.3,C")), s_nmea_outputs::not_an_output);
  EXPECT_EQ(written(o), strings{ts2});
  EXPECT_TRUE(written(o).empty()); // nothing new: nothing repeated

  const std::string longer = sentence("TSDBT,,f,123.456,M,,F");
  feed(o, L"TS", L"DBT", longer);
  feed(o, L"TS", L"DBT", ts1);
  EXPECT_EQ(feed(o, L"SD", L"DBT", sd1), s_nmea_outputs::other_talker); // also while the first is quiet
  EXPECT_EQ(written(o), strings{ts1});
  feed(o, L"TS", L"DBT", ts1);
  o.drop_pending(); // recorded data starts: what waits is stale
  EXPECT_TRUE(written(o).empty());

  // The first talker gone quiet for ten periods (a receiver that turned to
  // another talker): the formatter goes to the next one heard.
  for (int period = 2; period < s_nmea_outputs::talker_release_periods; ++period) // the first went by above
    written(o);
  EXPECT_EQ(feed(o, L"SD", L"DBT", sd1), s_nmea_outputs::other_talker);
  written(o);
  EXPECT_EQ(feed(o, L"SD", L"DBT", sd1), s_nmea_outputs::taken);
  EXPECT_EQ(feed(o, L"TS", L"DBT", ts1), s_nmea_outputs::other_talker);
  EXPECT_EQ(written(o), strings{sd1});
}

// What the station's input refuses never reaches the plotter, from whatever
// source: the first talker of a formatter is the first whose sentence is fit.
TEST(outputs, a_sentence_with_a_value_out_of_range_is_not_passed_on) {
  struct row {
    const char* name;
    const wchar_t* talker;
    const wchar_t* formatter;
    std::string bytes;
    s_nmea_outputs::e_taken taken;
  };
  const row rows[] = {
      {"latitude 99 59'", L"GP", L"RMC", sentence("GPRMC,220516,A,9959.00,N,00042.24,W,1.0,23.8,311299,,"),
       s_nmea_outputs::out_of_range},
      {"latitude minutes 60", L"GP", L"RMC",
       sentence("GPRMC,220516,A,5160.00,N,00042.24,W,1.0,23.8,130694,,"), s_nmea_outputs::out_of_range},
      {"longitude 180 30'", L"GP", L"GGA",
       sentence("GPGGA,123519,4807.038,N,18030.000,E,1,08,0.9,545.4,M,,,,"), s_nmea_outputs::out_of_range},
      {"a good position", L"GP", L"RMC", sentence("GPRMC,220516,A,5133.82,N,00042.24,W,17.8,231.8,130694,,"),
       s_nmea_outputs::taken},
      // What the station takes from other sentences, a plotter may read
      // from RMC.
      {"RMC speed 1000000 kn", L"GP", L"RMC",
       sentence("GPRMC,003000.00,A,5954.0960,N,01042.0000,E,1000000.0,23.8,181226,,"),
       s_nmea_outputs::out_of_range},
      {"RMC speed -0.5 kn", L"GP", L"RMC",
       sentence("GPRMC,003000.00,A,5954.0960,N,01042.0000,E,-0.5,23.8,181226,,"),
       s_nmea_outputs::out_of_range},
      {"RMC course 720", L"GP", L"RMC",
       sentence("GPRMC,003000.00,A,5954.0960,N,01042.0000,E,5.0,720.0,181226,,"),
       s_nmea_outputs::out_of_range},
      {"RMC day 32", L"GP", L"RMC", sentence("GPRMC,003000.00,A,5954.0960,N,01042.0000,E,5.0,23.8,321226,,"),
       s_nmea_outputs::out_of_range},
      {"RMC month 13", L"GP", L"RMC",
       sentence("GPRMC,003000.00,A,5954.0960,N,01042.0000,E,5.0,23.8,311326,,"),
       s_nmea_outputs::out_of_range},
      {"RMC without speed, course or date", L"GP", L"RMC",
       sentence("GPRMC,003000.00,A,5954.0960,N,01042.0000,E,,,,,"), s_nmea_outputs::taken},
      // Nothing the station could take: nothing for the plotter either.
      {"RMC that carries nothing", L"GP", L"RMC", sentence("GPRMC,XX,A,11111"), s_nmea_outputs::malformed},
      {"DBT without a depth", L"SD", L"DBT", sentence("SDDBT,,f,,M,,F"), s_nmea_outputs::malformed},
      {"depth -1.5 m", L"II", L"DBT", sentence("IIDBT,,f,-1.5,M,,F"), s_nmea_outputs::out_of_range},
      {"depth -4.9 ft", L"II", L"DBT", sentence("IIDBT,-4.9,f,,M,,F"), s_nmea_outputs::out_of_range},
      {"depth 7000 fathoms", L"II", L"DBS", sentence("IIDBS,,f,,M,7000.0,F"), s_nmea_outputs::out_of_range},
      {"depth 0 m", L"II", L"DBT", sentence("IIDBT,,f,0.0,M,,F"), s_nmea_outputs::taken},
      {"speed 250 kn", L"GP", L"VTG", sentence("GPVTG,220.86,T,,M,250.0,N,463.0,K,A"),
       s_nmea_outputs::out_of_range},
      {"course 420", L"GP", L"VTG", sentence("GPVTG,420.86,T,,M,2.550,N,4.724,K,A"),
       s_nmea_outputs::out_of_range},
      {"water 99 C", L"YX", L"MTW", sentence("YXMTW,99.0,C"), s_nmea_outputs::out_of_range},
      {"water -1.5 C", L"YX", L"MTW", sentence("YXMTW,-1.5,C"), s_nmea_outputs::taken},
  };
  for (const auto& r : rows) {
    s_nmea_outputs o;
    o.add_formatter(r.formatter);
    EXPECT_EQ(feed(o, r.talker, r.formatter, r.bytes), r.taken) << r.name;
    EXPECT_EQ(written(o), r.taken == s_nmea_outputs::taken ? strings{r.bytes} : strings{}) << r.name;
  }

  // A refused sentence does not make its talker the formatter's.
  s_nmea_outputs o;
  o.add_formatter(L"DBT");
  EXPECT_EQ(feed(o, L"II", L"DBT", sentence("IIDBT,,f,-1.5,M,,F")), s_nmea_outputs::out_of_range);
  EXPECT_EQ(feed(o, L"SD", L"DBT", sd1), s_nmea_outputs::taken);
  EXPECT_EQ(feed(o, L"II", L"DBT", sentence("IIDBT,,f,1.5,M,,F")), s_nmea_outputs::other_talker);
  EXPECT_EQ(written(o), strings{sd1});
}

// The ship bus's own sounder says "SDDBT" too. Once the station's own depth
// has gone out under that address, the bus's never takes its place: not
// between two of the station's, and not while the station has no bottom.
// Before it, and under another address, the bus's sentences go out.
TEST(outputs, a_relayed_sentence_never_takes_the_place_of_the_stations_own) {
  s_nmea_outputs o;
  o.add_formatter(L"DBT");
  const std::string bus = sentence("SDDBT,,f,67.7,M,,F");
  const std::string own1 = sentence("SDDBT,,f,031.20,M,,F"), own2 = sentence("SDDBT,,f,031.40,M,,F");
  const std::string other_bus = sentence("IIDBT,,f,67.7,M,,F");

  EXPECT_EQ(feed(o, L"SD", L"DBT", bus), s_nmea_outputs::taken);
  EXPECT_EQ(written(o), strings{bus});
  EXPECT_EQ(feed(o, L"SD", L"DBT", bus), s_nmea_outputs::taken);
  EXPECT_EQ(feed(o, L"SD", L"DBT", own1, true), s_nmea_outputs::taken); // after the bus's, in the same period
  EXPECT_EQ(written(o), strings{own1});

  EXPECT_EQ(feed(o, L"SD", L"DBT", own2, true), s_nmea_outputs::taken);
  EXPECT_EQ(feed(o, L"SD", L"DBT", bus), s_nmea_outputs::held_by_own); // after the station's
  EXPECT_EQ(feed(o, L"II", L"DBT", other_bus), s_nmea_outputs::other_talker);
  EXPECT_EQ(written(o), strings{own2});
  // The bottom lost: the station sends nothing, and neither does the bus in its place.
  EXPECT_EQ(feed(o, L"SD", L"DBT", bus), s_nmea_outputs::held_by_own);
  EXPECT_TRUE(written(o).empty());
  EXPECT_EQ(feed(o, L"SD", L"DBT", own1, true), s_nmea_outputs::taken);
  EXPECT_EQ(written(o), strings{own1});

  // The first sentence of the pair may be the station's own as well.
  s_nmea_outputs fresh;
  fresh.add_formatter(L"DBT");
  EXPECT_EQ(feed(fresh, L"SD", L"DBT", own1, true), s_nmea_outputs::taken);
  EXPECT_EQ(feed(fresh, L"SD", L"DBT", bus), s_nmea_outputs::held_by_own);
  EXPECT_EQ(written(fresh), strings{own1});

  // A bus heard first under another address gives the formatter up to the
  // station's own; the station's water and trawl temperatures both go out.
  s_nmea_outputs later;
  later.add_formatter(L"DBT");
  later.add_formatter(L"MTW");
  EXPECT_EQ(feed(later, L"II", L"DBT", other_bus), s_nmea_outputs::taken);
  EXPECT_EQ(feed(later, L"SD", L"DBT", own1, true), s_nmea_outputs::taken);
  EXPECT_EQ(feed(later, L"II", L"DBT", other_bus), s_nmea_outputs::other_talker);
  const std::string water = sentence("SDMTW,12.3,C"), trawl = sentence("TSMTW,9.8,C");
  EXPECT_EQ(feed(later, L"SD", L"MTW", water, true), s_nmea_outputs::taken);
  EXPECT_EQ(feed(later, L"TS", L"MTW", trawl, true), s_nmea_outputs::taken);
  EXPECT_EQ(written(later), (strings{own1, water, trawl}));
}

// Sentence packets come from peers and record files: only a well-formed
// sentence, addressed as the packet says, reaches the serial port.
TEST(outputs, only_well_formed_sentences_are_kept) {
  const std::string good = sentence("SDDBT,,f,7.50,M,,F");
  std::string long_one = "SDDBT,,f,7.50,M,,F,";
  while (long_one.size() < 80)
    long_one += "9";
  struct row {
    const char* name;
    std::wstring talker;
    std::string bytes;
    s_nmea_outputs::e_taken taken;
  };
  const row rows[] = {
      {"good", L"SD", good, s_nmea_outputs::taken},
      {"no checksum", L"SD", "$SDDBT,,f,7.50,M,,F\r\n", s_nmea_outputs::taken},
      {"encapsulated", L"SD", "!SDDBT,,f,7.50,M,,F\r\n", s_nmea_outputs::taken},
      {"82 characters", L"SD", sentence(long_one.substr(0, 76)), s_nmea_outputs::taken},
      {"83 characters", L"SD", sentence(long_one.substr(0, 77)), s_nmea_outputs::malformed},
      {"wrong checksum", L"SD", "$SDDBT,,f,7.50,M,,F*00\r\n", s_nmea_outputs::malformed},
      {"no line end", L"SD", good.substr(0, good.size() - 2), s_nmea_outputs::malformed},
      {"LF alone", L"SD", good.substr(0, good.size() - 2) + "\n", s_nmea_outputs::malformed},
      {"two sentences", L"SD", good + good, s_nmea_outputs::malformed},
      {"no start", L"SD", good.substr(1), s_nmea_outputs::malformed},
      {"binary", L"SD", "$SDDBT,\x81\x82\x83\r\n", s_nmea_outputs::malformed},
      {"a command to the port", L"SD", "AT+CMD\r\n", s_nmea_outputs::malformed},
      {"empty", L"SD", "", s_nmea_outputs::malformed},
      {"another talker inside", L"SD", ts1, s_nmea_outputs::malformed},
      {"another formatter inside", L"SD", sentence("SDDBK,,f,7.50,M,,F"), s_nmea_outputs::malformed},
      {"the any-talker entry", L"*", good, s_nmea_outputs::malformed},
  };
  for (const auto& r : rows) {
    s_nmea_outputs o;
    o.add_formatter(L"DBT");
    EXPECT_EQ(feed(o, r.talker.c_str(), L"DBT", r.bytes), r.taken) << r.name;
    EXPECT_EQ(written(o), r.taken == s_nmea_outputs::taken ? strings{r.bytes} : strings{}) << r.name;
  }
}

// Sixty-one talkers on a LAN: one goes out. Own sentences come only from the
// station, but a peer's packets are not trusted to keep to that: their
// talkers are bounded too.
TEST(outputs, talkers_from_outside_are_bounded) {
  for (const bool own : {false, true}) {
    s_nmea_outputs o;
    o.add_formatter(L"DBT");
    for (unsigned i = 0; i < 2 * s_nmea_outputs::max_entries; ++i) {
      const std::wstring talker = {wchar_t(L'A' + i / 26 % 26), wchar_t(L'A' + i % 26)};
      feed(o, talker.c_str(), L"DBT", sentence(std::string(talker.begin(), talker.end()) + "DBT,,f,1.0,M,,F"),
           own);
    }
    // The "*" entry holds one place.
    EXPECT_EQ(written(o).size(), own ? s_nmea_outputs::max_entries - 1 : 1u) << own;
  }
}
