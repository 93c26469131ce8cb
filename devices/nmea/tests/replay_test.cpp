// NMEA captures replayed through a pseudo-terminal into the serial link and
// nmea.dev, as a navigation receiver or a ship bus on a serial port feeds the
// station. What the device publishes is compared with a table worked out
// apart from this parser:
// - a third-party capture, with a table that tools/nmea-replay-expected.py
//   worked out with another NMEA library (Debian's python3-nmea2);
// - scenarios of real lines (a busy ship bus, a multi-GNSS receiver, a cold
//   start, a port opened late, doubled starts with either checksum (one from
//   a receiver of NMEA 4.1 with its speed and course), a lost
//   fix beside a time that goes on, proprietary sentences, CR-only line ends,
//   noise at a wrong baud rate), each written with its table by
//   tools/nmea-scenarios.py from the fixes it was made from. Where the
//   device's clock matters, the table paces the capture second by second.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devices/nmea/tests/fake_store.h"
#include "devices/nmea/tests/nmea_module.h"
#include "devices/nmea/tests/nmea_test_data.h"
#include "devices/nmea/tests/serial_on_pty.h"
#include "platform/utf16.h"
#include "shared/s_data_sounder.h"
#include "tests/support/config_nodes.h"
#include "tests/support/fake_link.h"

using namespace s_core;
using namespace std::chrono_literals;
using s_core::s_test::element;
using s_core::s_test::sensor;

namespace {

// One set-up of the expected table: the capture, the sensors with their
// formatters, how many sentences it must yield, and the packets the replay
// must yield, one text per packet in the table's form, by type.
struct s_replay_run {
  std::string name;
  std::string capture; // file under tests/data
  std::vector<std::pair<std::wstring, std::vector<std::wstring>>> sensors;
  // Sentences published; without a count, every line of the capture as it is.
  std::optional<size_t> sentences;
  // Seconds of the capture (bytes, sentences), each followed by a second on
  // the device's clock; none: the capture is played at once.
  std::vector<std::pair<size_t, size_t>> paces;
  std::map<std::string, std::vector<std::string>> packets;

  std::vector<std::string> of(const std::string& type) const {
    const auto it = packets.find(type);
    return it == packets.end() ? std::vector<std::string>{} : it->second;
  }
};

// Runs are named by their formatter or scenario in test output.
void PrintTo(const s_replay_run& run, std::ostream* out) {
  *out << run.name;
}

const std::string data_folder = KVR_SOURCE_DIR "/devices/nmea/tests/data/";

// Reads a table: "run <formatter> <sensor ids>" starts a set-up where every
// listed sensor reads that formatter alone; "sensor <id> <formatters>" adds a
// sensor to the set-up; "sentences <n>" is the count; "#" starts a comment;
// any other line is a packet.
std::vector<s_replay_run> read_runs(const std::string& table, const std::string& capture) {
  std::ifstream in(data_folder + table);
  std::vector<s_replay_run> runs;
  const auto current = [&]() -> s_replay_run& {
    if (runs.empty())
      runs.push_back({std::filesystem::path(table).stem().string(), capture, {}, {}, {}, {}});
    return runs.back();
  };
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string head;
    words >> head;
    if (head.empty() || head[0] == '#')
      continue;
    if (head == "run") {
      std::string formatter;
      words >> formatter;
      runs.push_back({formatter, capture, {}, {}, {}, {}});
      for (std::string id; words >> id;)
        runs.back().sensors.push_back({s_platform::from_utf8(id), {s_platform::from_utf8(formatter)}});
    } else if (head == "sensor") {
      std::string id;
      words >> id;
      std::vector<std::wstring> formatters;
      for (std::string f; words >> f;)
        formatters.push_back(s_platform::from_utf8(f));
      current().sensors.push_back({s_platform::from_utf8(id), formatters});
    } else if (head == "sentences") {
      size_t n = 0;
      words >> n;
      current().sentences = n;
    } else if (head == "pace") {
      size_t bytes = 0, sentences = 0;
      words >> bytes >> sentences;
      current().paces.emplace_back(bytes, sentences);
    } else {
      std::string rest;
      std::getline(words, rest);
      current().packets[head].push_back(rest.substr(rest.find_first_not_of(' ')));
    }
  }
  return runs;
}

std::vector<s_replay_run> expected_runs() {
  std::vector<s_replay_run> runs = read_runs("go-nmea-replay.expected", "go-nmea-sentences.nmea");
  std::vector<std::filesystem::path> scenarios;
  for (const auto& entry : std::filesystem::directory_iterator(data_folder))
    if (entry.path().extension() == ".expected" &&
        std::filesystem::exists(entry.path().parent_path() / entry.path().stem().concat(".nmea")))
      scenarios.push_back(entry.path());
  std::sort(scenarios.begin(), scenarios.end());
  for (const auto& path : scenarios) {
    const std::string stem = path.stem().string();
    for (s_replay_run& run : read_runs(stem + ".expected", stem + ".nmea"))
      runs.push_back(std::move(run));
  }
  return runs;
}

std::string narrow(const std::wstring& text) {
  return std::string(text.begin(), text.end());
}

// A published packet in the table's form; positions are compared apart.
std::string describe(const fake_store::s_put& p) {
  char text[160];
  if (p.type == fourcc("POS1")) {
    const auto& v = p.position;
    std::snprintf(text, sizeof text, "%s %s %d %d %d %d", narrow(v.talker).c_str(),
                  narrow(v.formatter).c_str(), v.latitude_digits_before, v.latitude_digits_after,
                  v.longitude_digits_before, v.longitude_digits_after);
  } else if (p.type == fourcc("TME1")) {
    const auto& v = p.time;
    std::snprintf(text, sizeof text, "%s %s %d %d %d", narrow(v.talker).c_str(), narrow(v.formatter).c_str(),
                  v.hour, v.minute, v.second);
  } else if (p.type == fourcc("DAT1")) {
    const auto& v = p.date;
    std::snprintf(text, sizeof text, "%s %s %d %d %d", narrow(v.talker).c_str(), narrow(v.formatter).c_str(),
                  v.day, v.month, v.year);
  } else if (p.type == fourcc("SPD1")) {
    const auto& v = p.speed;
    std::snprintf(text, sizeof text, "%s %s %.3f %d %d", narrow(v.talker).c_str(),
                  narrow(v.formatter).c_str(), v.speed, v.digits_before, v.digits_after);
  } else {
    const auto& v = p.heading;
    std::snprintf(text, sizeof text, "%s %s %.3f %d %d", narrow(v.talker).c_str(),
                  narrow(v.formatter).c_str(), v.course, v.digits_before, v.digits_after);
  }
  return text;
}

// The expected position line without its two coordinates, and the coordinates.
std::string without_coordinates(const std::string& line, double& latitude, double& longitude) {
  std::istringstream words(line);
  std::string talker, formatter, rest;
  words >> talker >> formatter >> latitude >> longitude;
  std::getline(words, rest);
  return talker + " " + formatter + rest;
}

class replay : public testing::TestWithParam<s_replay_run> {
protected:
  void SetUp() override { ASSERT_TRUE(m_serial.pty.ok()); }
  void TearDown() override { safe_release(m_device); }

  s_devices::i_device* start(const s_replay_run& run) {
    std::vector<s_config_node> sensors;
    for (const auto& [id, formatters] : run.sensors)
      sensors.push_back(sensor(id, formatters));
    m_device =
        m_module.create(element(L"device", {{L"id", L"NMEA1"}},
                                {element(L"link", {{L"id", L"GPS"}}), element(L"nmea_in", {}, sensors)}));
    if (!m_device)
      return nullptr;
    m_device->bind_links(&m_serial.hub);
    m_device->set_storage(&m_store);
    // The application's state opens the port.
    s_data::s_server_state_struct state;
    state.mode = 2;
    state.last_byte = 0;
    s_test::s_fake_packet<s_data::s_server_state_struct> packet(fourcc("SSS1"), state);
    m_store.deliver(&packet);
    return m_device;
  }

  // Writes the capture into the far end in seeded random pieces, as a
  // receiver's bursts arrive, and waits until every sentence was published.
  // A paced run lets a second pass on the device's clock after each of its
  // seconds.
  std::vector<fake_store::s_put> play(const s_replay_run& run, const std::string& capture, size_t sentences) {
    std::vector<std::pair<size_t, size_t>> paces = run.paces;
    if (paces.empty())
      paces.emplace_back(capture.size(), sentences);
    std::mt19937 random(20261214);
    std::vector<fake_store::s_put> puts;
    size_t at = 0, published = 0, awaited = 0;
    for (const auto& [bytes, count] : paces) {
      for (const size_t end = std::min(capture.size(), at + bytes); at < end;) {
        const size_t piece = std::min<size_t>(end - at, 1 + random() % 200);
        EXPECT_TRUE(m_serial.pty.send({capture.begin() + at, capture.begin() + at + piece}));
        at += piece;
      }
      awaited += count;
      for (auto until = std::chrono::steady_clock::now() + 10s;
           published < awaited && std::chrono::steady_clock::now() < until;) {
        for (fake_store::s_put& p : m_store.take()) {
          published += p.type == fourcc("NMA1");
          puts.push_back(std::move(p));
        }
        std::this_thread::sleep_for(5ms);
      }
      if (!run.paces.empty())
        m_device->tick(1000);
    }
    return puts;
  }

  s_serial_on_pty m_serial;
  fake_store m_store;
  s_nmea_module m_module;
  s_devices::i_device* m_device = nullptr;
};

} // namespace

TEST_P(replay, capture_through_a_serial_port_gives_the_independently_worked_out_ship_data) {
  const s_replay_run& run = GetParam();
  ASSERT_NE(start(run), nullptr);
  ASSERT_TRUE(m_serial.link->is_open());

  const std::string capture = nmea_test_capture(run.capture);
  ASSERT_FALSE(capture.empty()) << run.capture;
  const std::vector<std::string> lines = nmea_test_lines(capture);
  const std::vector<fake_store::s_put> puts = play(run, capture, run.sentences.value_or(lines.size()));

  std::vector<std::string> sentences;
  std::map<std::string, std::vector<std::string>> described;
  std::vector<std::pair<double, double>> positions;
  for (const fake_store::s_put& p : puts) {
    if (p.type == fourcc("NMA1")) {
      sentences.push_back(p.sentence_text());
    } else if (p.type == fourcc("POS1") || p.type == fourcc("TME1") || p.type == fourcc("DAT1") ||
               p.type == fourcc("SPD1") || p.type == fourcc("HDG1")) {
      described[p.type_text()].push_back(describe(p));
      if (p.type == fourcc("POS1"))
        positions.emplace_back(p.position.latitude, p.position.longitude);
    }
  }
  if (!run.sentences) {
    EXPECT_EQ(sentences, lines); // every sentence of the capture, unchanged and in order
  } else {
    EXPECT_EQ(sentences.size(), *run.sentences);
    // Each one whole, as it stands on the line: one start, a line end, and
    // nothing of a cut-off start or of the noise before it; only a checksum
    // that counted a doubled start is written anew.
    for (const std::string& text : sentences) {
      EXPECT_EQ(text.find('$', 1), std::string::npos) << text;
      EXPECT_TRUE(text.back() == '\n' || text.back() == '\r') << text;
      EXPECT_NE(capture.find(text.substr(0, text.rfind('*'))), std::string::npos) << text;
      parsed_sentence(text); // checks as a plain sentence
    }
  }

  std::vector<std::string> expected_positions;
  for (const std::string& line : run.of("POS1")) {
    const size_t i = expected_positions.size();
    double latitude = 0, longitude = 0;
    expected_positions.push_back(without_coordinates(line, latitude, longitude));
    if (i < positions.size()) {
      EXPECT_NEAR(positions[i].first, latitude, 1e-8) << expected_positions.back();
      EXPECT_NEAR(positions[i].second, longitude, 1e-8) << expected_positions.back();
    }
  }
  EXPECT_EQ(described["POS1"], expected_positions);
  for (const char* type : {"TME1", "DAT1", "SPD1", "HDG1"})
    EXPECT_EQ(described[type], run.of(type)) << type;
}

INSTANTIATE_TEST_SUITE_P(capture, replay, testing::ValuesIn(expected_runs()),
                         [](const testing::TestParamInfo<s_replay_run>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });
