#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devices/nmea/nmea_groups.h"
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

// A sentence body of each formatter the device reads or writes.
inline const std::pair<std::wstring, std::string> nmea_sample_bodies[] = {
    {L"RMC", "GPRMC,220516,A,5133.82,N,00042.24,W,173.8,231.8,130694,004.2,W"},
    {L"GNS", "GNGNS,014035.00,4332.69262,S,17235.48549,E,RR,13,0.9,25.63,11.24,,"},
    {L"GGA", "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"},
    {L"GLL", "GPGLL,3926.7952,N,12000.5947,W,022732,A,A"},
    {L"ZDA", "GPZDA,172809.456,12,07,1996,00,00"},
    {L"VTG", "GPVTG,220.86,T,,M,2.550,N,4.724,K,A"},
    {L"MTW", "YXMTW,17.9,C"},
    {L"HDT", "HEHDT,274.5,T"},
    {L"DBT", "SDDBT,,f,11.0,M,,F"},
    {L"TPT", "TSTPT,,M,,P,41.5,M"},
};

// A formatter of the samples that the sensor's group does not list: one it
// cannot read, whatever its list holds.
inline std::pair<std::wstring, std::string> nmea_sample_outside(s_core::s_nmea::e_nmea_sensor which) {
  const s_core::s_nmea::s_nmea_group& group = s_core::s_nmea::nmea_input_group(which);
  for (const auto& sample : nmea_sample_bodies)
    if (!s_core::s_nmea::nmea_input_group_has(group.name, sample.first))
      return sample;
  ADD_FAILURE() << "the sensor's group lists every sample";
  return {};
}
