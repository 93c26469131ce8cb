/*
 * Test packets come from make_packet, which hands the result of create_packet to a unique_ptr
 * whose deleter calls release(). The helpers below fill one payload struct each and pass it on
 * with its four-character type. s_test_clock gives the recorder a clock that the test moves
 * forward by hand. s_temp_dir and read_bytes let a suite inspect the files the code under test
 * writes. The configuration helpers build the same node tree the recorder parses, and echo_group
 * and nav_group run that tree through read_recorder_config, so suites get group settings the way
 * the product reads them.
 */
#pragma once
// Packets, a clock, a scratch folder, whole-file reads and sample-group
// configurations for the suites that write and read record files (the
// recorder's and the record player's). Users link recorder_core.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/recorder/record_file_name.h"
#include "devices/recorder/recorder_config.h"
#include "shared/config_records.h"
#include "shared/fourcc.h"
#include "shared/i_packet.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"

namespace recorder_test {

using namespace s_core;

// Deleter for t_packet: it gives the reference back with release() instead of deleting, because
// packets are reference-counted i_ref objects.
struct releaser {
  void operator()(i_ref* p) const {
    if (p)
      p->release();
  }
};
using t_packet = std::unique_ptr<s_proto::i_packet, releaser>;

// The channel goes into the fourth character as a raw byte, so sc1(1) and sc1('1') give different
// types.
constexpr uint32_t sc1(uint8_t channel) {
  return fourcc('S', 'C', '1', char(channel));
}
constexpr uint32_t tc1(uint8_t channel) {
  return fourcc('T', 'C', '1', char(channel));
}

// Passes the payload's address and its byte size to create_packet. The tag is set only when a
// packet came back, so callers may get an empty pointer.
template <class T>
t_packet make_packet(uint32_t type, const T& payload, uint64_t timestamp, int32_t tag = 0) {
  t_packet p(s_proto::create_packet(type, timestamp, &payload, sizeof payload));
  if (p)
    p->set_tag(tag);
  return p;
}

// Each sample is (seed + i / 8) masked to 10 bits, so a value holds for eight samples. Seed 5
// gives 5 for i 0..7 and 6 for i 8..15, and seed 1023 wraps to 0 at i 8.
inline s_data::s_sounder_struct echo_line(uint32_t serial, uint32_t samples, uint16_t seed) {
  s_data::s_sounder_struct line;
  line.source_id = L"KTRB1";
  line.serial_number = serial;
  line.samples.resize(samples, samples);
  for (uint32_t i = 0; i < samples; ++i)
    line.samples.data[i] = uint16_t((seed + i / 8) & 0x3FF);
  return line;
}

// The timestamp, cut to 16 bits, seeds the samples, so lines stamped differently carry different
// data.
inline t_packet echo(uint8_t channel, uint64_t timestamp, int32_t tag = 0, uint32_t serial = 7,
                     uint32_t samples = 64) {
  return make_packet(sc1(channel), echo_line(serial, samples, uint16_t(timestamp)), timestamp, tag);
}

// Sets only formatter, talker and latitude. Every other field keeps the struct's own default.
inline t_packet position(uint64_t timestamp, double latitude = 59.5) {
  s_data::s_position_struct p;
  p.formatter = L"GGA";
  p.talker = L"GP";
  p.latitude = latitude;
  return make_packet(fourcc("POS1"), p, timestamp);
}

inline t_packet time_of_day(uint64_t timestamp) {
  s_data::s_time_struct t;
  t.talker = L"GP";
  t.formatter = L"ZDA";
  return make_packet(fourcc("TME1"), t, timestamp);
}

inline t_packet config_report(uint64_t timestamp, uint32_t serial = 7, uint32_t hf = 200000) {
  s_data::s_cfg_sounder_struct c;
  c.source_id = L"KTRB1";
  c.serial_number = serial;
  c.hf_frequency = hf;
  return make_packet(fourcc("CFS1"), c, timestamp);
}

// A mark request has timestamp 0 and a fixed bottom depth of 42.5. Only the ping, the store flag
// and the channel vary.
inline t_packet mark(uint32_t ping, uint8_t store = 1, const wchar_t* channel = L"KTRB1") {
  s_data::s_request_set_point_struct m;
  m.point.ping_number = ping;
  m.point.bottom_depth = 42.5;
  m.channel_id = channel;
  m.store = store;
  return make_packet(fourcc("RSP1"), m, 0);
}

// A local time that tests set; each reading returns the current value.
class s_test_clock {
public:
  // Every clock starts at the same fixed local time, so file names built from it are predictable.
  s_test_clock() { set(2026, 3, 4, 5, 6, 7); }
  void set(int year, int month, int day, int hour, int minute, int second) {
    std::lock_guard lock(m_lock);
    // Zeroing first clears fields the setter does not touch, such as tm_wday and tm_isdst. Month
    // is 1-based here and 0-based in tm, so month 1 becomes tm_mon 0.
    m_now = std::tm{};
    m_now.tm_year = year - 1900;
    m_now.tm_mon = month - 1;
    m_now.tm_mday = day;
    m_now.tm_hour = hour;
    m_now.tm_min = minute;
    m_now.tm_sec = second;
  }
  // Adds to tm_sec and lets timegm carry the overflow into the other fields. Second 50 plus
  // advance(20) becomes second 10 of the next minute. Negative steps borrow the same way.
  void advance(int seconds) {
    std::lock_guard lock(m_lock);
    m_now.tm_sec += seconds;
    std::tm copy = m_now;
    ::timegm(&copy); // normalises the fields
    m_now = copy;
  }
  // The lambda captures this, so the clock must outlive whatever holds the function. Each call
  // copies m_now under the lock, so a reader on another thread never sees a half-set time.
  s_recorder::t_local_clock function() {
    return [this] {
      std::lock_guard lock(m_lock);
      return m_now;
    };
  }

private:
  std::mutex m_lock;
  std::tm m_now{};
};

// A private folder for one test, removed with everything in it.
class s_temp_dir {
public:
  // The pid keeps processes apart and the static counter keeps folders within one process apart.
  // remove_all clears anything left under the same name.
  s_temp_dir() {
    static std::atomic<unsigned> serial{0};
    m_path = std::filesystem::temp_directory_path() /
             ("kvr-recorder-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  // Uses the error_code overload, so a failed cleanup in the destructor does not throw.
  ~s_temp_dir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  s_temp_dir(const s_temp_dir&) = delete;
  s_temp_dir& operator=(const s_temp_dir&) = delete;

  // The folder as a path prefix, ending in a separator.
  std::wstring prefix() const { return m_path.wstring() + L"/"; }
  std::filesystem::path path() const { return m_path; }
  // File names in the folder, sorted.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(m_path))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

private:
  std::filesystem::path m_path;
};

// A missing or unreadable file gives an empty vector.
inline std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The configuration element of one group with one sample: the sample's
// attributes and its packet elements.
inline s_config_node sample_element(const wchar_t* id, std::vector<s_config_prop> flags,
                                    std::vector<std::pair<const wchar_t*, bool>> packets) {
  // The packed flag is written as the attribute text "1" or "0".
  s_config_node sample{L"sample", {{L"id", id}}, {}};
  for (auto& f : flags)
    sample.props.push_back(f);
  for (auto& [pid, packed] : packets)
    sample.children.push_back({L"packet", {{L"id", pid}, {L"packed", packed ? L"1" : L"0"}}, {}});
  return sample;
}

// The echo group the installations are given by default.
inline s_config_node echo_group_element(const wchar_t* name = L"ECHO_T") {
  // Four samples with ids 100, 10, 0 and -1. Only the first marks its SC and TC packets as packed.
  return s_config_node{
      L"samples",
      {{L"ext", L"kvr"}, {L"name", name}, {L"can_use_limit", L"1"}},
      {sample_element(L"100", {{L"idx_tbl", L"1"}, {L"use_em_table", L"1"}}, {{L"SC", true}, {L"TC", true}}),
       sample_element(L"10", {{L"idx_tbl", L"1"}, {L"idx_time", L"1"}}, {{L"POS", false}}),
       sample_element(L"0", {},
                      {{L"TME", false},
                       {L"DAT", false},
                       {L"SPD", false},
                       {L"HDG", false},
                       {L"MES", false},
                       {L"TPW", false},
                       {L"TFI", false},
                       {L"TDS", false}}),
       sample_element(L"-1", {}, {{L"CFS", false}})}};
}

// The navigation group the installations are given by default.
inline s_config_node nav_group_element() {
  return s_config_node{
      L"samples",
      {{L"ext", L"kvn"}, {L"name", L"NAV_T"}, {L"enable_manual", L"1"}},
      {sample_element(L"20", {}, {{L"TME", false}}),
       sample_element(
           L"0", {}, {{L"DAT", false}, {L"POS", false}, {L"SPD", false}, {L"HDG", false}, {L"DPH", false}})}};
}

// Wraps the group in a device node. at(0) throws if the reader returns no group.
inline s_recorder::s_group_config echo_group() {
  return s_recorder::read_recorder_config(s_config_node{L"device", {}, {echo_group_element()}}).at(0);
}

inline s_recorder::s_group_config nav_group() {
  return s_recorder::read_recorder_config(s_config_node{L"device", {}, {nav_group_element()}}).at(0);
}

} // namespace recorder_test
