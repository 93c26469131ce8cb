#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devices/nmea/s_nmea_sentence.h"
#include "tests/support/nmea_sentence.h"

// A capture of tests/data, by default the sentences shipped as test data by a
// third-party NMEA library (see data/go-nmea-sentences.LICENSE): a stream of
// real-world sentences of many formatters, each ending in CR LF.
inline std::string nmea_test_capture(const std::string& file = "go-nmea-sentences.nmea") {
  std::ifstream in(KVR_SOURCE_DIR "/devices/nmea/tests/data/" + file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The capture cut at its line feeds.
inline std::vector<std::string> nmea_test_lines(const std::string& capture) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t lf; (lf = capture.find('\n', start)) != std::string::npos; start = lf + 1)
    lines.push_back(capture.substr(start, lf + 1 - start));
  return lines;
}

// "$", the body, "*", its checksum and CR LF.
inline std::string sentence(const std::string& body) {
  return s_core::s_test::nmea_sentence(body);
}

// A sentence parsed from its whole text; the test fails where it does not parse.
inline s_core::s_nmea::s_nmea_sentence parsed_sentence(const std::string& text) {
  s_core::s_nmea::s_nmea_sentence s;
  bool valid = false;
  EXPECT_TRUE(s.parse_header(text.data(), static_cast<unsigned>(text.size())));
  s.parse_fields(text.data(), static_cast<unsigned>(text.size()), valid);
  EXPECT_TRUE(valid) << text;
  return s;
}

// Sentences several files send.
inline const std::string zda = "$GPZDA,172809.45,12,07,1996,00,00*61\r\n";
inline const std::string sd1 = sentence("SDDBT,,f,11.0,M,,F");
inline const std::string ts1 = sentence("TSDBT,,f,1.0,M,,F");
inline const std::string ts2 = sentence("TSDBT,,f,2.0,M,,F");
