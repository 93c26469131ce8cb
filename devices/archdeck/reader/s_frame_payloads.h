#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"

namespace s_core {

// A fixed list of payloads of one kind and how many are in use. Entries past
// the count keep their old contents until they are filled again.
template <class T, size_t N> struct tpl_payload_list {
  std::array<T, N> items;
  uint32_t count = 0;

  // The next free entry, or null when the list is full.
  T* append() { return count < N ? &items[count++] : nullptr; }
  const T* begin() const { return items.data(); }
  const T* end() const { return items.data() + count; }
};

// What one tape frame decodes into. The record is reused frame after frame,
// so the sample buffers of its echo lines grow to the longest line and stay.
struct s_frame_payloads {
  tpl_payload_list<s_data::s_sounder_struct, 8> sounder_lines;
  tpl_payload_list<s_data::s_trawl_struct, 4> trawl_lines;
  tpl_payload_list<s_data::s_catch_trawl_struct, 4> catches;
  tpl_payload_list<s_data::s_trawl_depth_struct, 4> trawl_depths;
  tpl_payload_list<s_data::s_temperature_struct, 4> trawl_temperatures;
  tpl_payload_list<s_data::s_temperature_struct, 4> own_temperatures;
  s_data::s_position_struct position;
  s_data::s_date_struct date;
  s_data::s_time_struct time;
  s_data::s_speed_struct speed;
  s_data::s_heading_struct course;
  bool has_position = false;
  bool has_date = false;
  bool has_time = false;
  bool has_speed = false;
  bool has_course = false;
  // What the frame's navigation block holds out of range ("latitude"), when
  // none of its values is published; else null.
  const wchar_t* refused_navigation = nullptr;

  // Empties the lists and drops the present flags.
  void clear() {
    sounder_lines.count = trawl_lines.count = catches.count = 0;
    trawl_depths.count = trawl_temperatures.count = own_temperatures.count = 0;
    has_position = has_date = has_time = has_speed = has_course = false;
    refused_navigation = nullptr;
  }
};

} // namespace s_core
