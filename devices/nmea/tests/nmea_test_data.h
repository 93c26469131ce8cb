#pragma once
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
