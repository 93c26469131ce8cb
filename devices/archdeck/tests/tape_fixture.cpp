/*
 * Supports the tape tests: payloads put into the capture store are copied by packet type into
 * std::any, the captured types are shown as four-letter text, scratch folders are made per process
 * and per instance, and the frames the tests write are built.
 */
#include "devices/archdeck/tests/tape_fixture.h"

#include "shared/fourcc.h"

namespace archdeck_test {

namespace {

// A size other than sizeof(T) gives an empty any, so s_put::as throws std::bad_any_cast instead of
// reading a struct of the wrong size.
template <class T> std::any copy_as(const void* data, uint32_t size) {
  if (size != sizeof(T))
    return {};
  return *static_cast<const T*>(data);
}

} // namespace

std::any copy_payload(uint32_t type, const void* data, uint32_t size) {
  namespace pt = s_proto::packet_type;
  // Echo and trawl line codes differ only in their low byte, so masking it matches every channel
  // of SC1 and of TC1.
  if ((type & 0xFFFFFF00u) == (pt::sc1(0).code & 0xFFFFFF00u))
    return copy_as<s_data::s_sounder_struct>(data, size);
  if ((type & 0xFFFFFF00u) == (pt::tc1(0).code & 0xFFFFFF00u))
    return copy_as<s_data::s_trawl_struct>(data, size);
  if (type == pt::cfs1.code)
    return copy_as<s_data::s_cfg_sounder_struct>(data, size);
  if (type == pt::pos1.code)
    return copy_as<s_data::s_position_struct>(data, size);
  if (type == pt::dat1.code)
    return copy_as<s_data::s_date_struct>(data, size);
  if (type == pt::tme1.code)
    return copy_as<s_data::s_time_struct>(data, size);
  if (type == pt::hdg1.code)
    return copy_as<s_data::s_heading_struct>(data, size);
  if (type == pt::spd1.code)
    return copy_as<s_data::s_speed_struct>(data, size);
  if (type == pt::tpw1.code)
    return copy_as<s_data::s_temperature_struct>(data, size);
  if (type == pt::tds1.code)
    return copy_as<s_data::s_trawl_depth_struct>(data, size);
  if (type == pt::tfi1.code)
    return copy_as<s_data::s_catch_trawl_struct>(data, size);
  // An unknown type keeps an empty payload, but put_data still records the put.
  return {};
}

std::string s_capture_store::types() const {
  std::string out;
  for (const s_put& p : puts()) {
    if (!out.empty())
      out += ' ';
    const uint32_t t = p.type;
    // Echo types end in the channel number, shown as a digit.
    const bool echo =
        (t >> 8) == (fourcc('S', 'C', '1', 0) >> 8) || (t >> 8) == (fourcc('T', 'C', '1', 0) >> 8);
    // Channel 1 of TC1 shows as "TC11": three letters of the masked code, then '0' + 1.
    out += echo ? fourcc_text(t & 0xFFFFFF00u).substr(0, 3) + char('0' + (t & 0xFF)) : fourcc_text(t);
  }
  return out;
}

s_temp_dir::s_temp_dir() {
  // The process id keeps parallel test processes apart, and the shared counter keeps every
  // instance within one process apart.
  static std::atomic<unsigned> serial{0};
  m_path = std::filesystem::temp_directory_path() /
           ("kvr-archdeck-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  // Removing first clears a folder left by an earlier process that had the same id and count.
  std::filesystem::remove_all(m_path);
  std::filesystem::create_directories(m_path);
}

s_temp_dir::~s_temp_dir() {
  // The error_code form means a failed removal cannot throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

s_tape_frame channel_0_frame(uint8_t range_index, uint8_t seed, uint16_t start) {
  s_tape_frame f;
  f.mode = 0;
  f.channel[0].range_index = range_index;
  f.channel[0].start = start;
  // The data is made last, from the frame once its mode and channel are set.
  f.data = s_test::tape_echo_data(f, seed);
  return f;
}

s_tape_frame dual_frame(uint8_t range0, uint8_t range1, uint8_t skip, uint8_t seed) {
  s_tape_frame f;
  f.mode = 2;
  f.channel[0].range_index = range0;
  f.channel[1].range_index = range1;
  f.skip_index = skip;
  f.data = s_test::tape_echo_data(f, seed);
  return f;
}

s_test::s_tape_navigation navigation_of(uint8_t n) {
  s_test::s_tape_navigation nav;
  // Each field moves with n: n = 2 gives latitude 59.52, longitude -10.27, course 92.5, speed 9.25
  // and minute 2.
  nav.latitude = 59.5 + n / 100.0;
  nav.longitude = -10.25 - n / 100.0;
  nav.course = 90.5 + n;
  nav.speed = 7.25 + n;
  nav.hour = 12;
  nav.minute = n;
  nav.second = 30;
  nav.day = 5;
  nav.month = 6;
  nav.year = 24;
  return nav;
}

} // namespace archdeck_test
