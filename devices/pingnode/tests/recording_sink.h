/*
 * Test sink that records the type, size and tag of every put and copies each payload it knows into
 * a vector of its struct, chosen by the type code, so a test can check what was stored after the
 * caller's buffer is gone.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "devices/pingnode/i_echo_sink.h"
#include "shared/fourcc.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"

namespace s_core::s_devices::s_ktrb_network {

// Keeps a deep copy of every payload it is given, as the store would.
class s_recording_sink final : public i_echo_sink {
public:
  struct s_put {
    uint32_t type;
    uint32_t size;
    int32_t tag;
  };

  void put(uint32_t type, const void* payload, uint32_t size, int32_t tag) override {
    puts.push_back({type, size, tag});
    // Sounder and trawl codes are compared on their top three bytes only, so every last byte lands
    // in the same vector; the other codes must match all four bytes, and a type with no case is
    // still listed in puts but its payload is not copied.
    if ((type & 0xFFFFFF00u) == fourcc('S', 'C', '1', 0))
      sounder.push_back(*static_cast<const s_data::s_sounder_struct*>(payload));
    else if ((type & 0xFFFFFF00u) == fourcc('T', 'C', '1', 0))
      trawl.push_back(*static_cast<const s_data::s_trawl_struct*>(payload));
    else if (type == fourcc("TPW1"))
      temperatures.push_back(*static_cast<const s_data::s_temperature_struct*>(payload));
    else if (type == fourcc("TDS1"))
      depths.push_back(*static_cast<const s_data::s_trawl_depth_struct*>(payload));
    else if (type == fourcc("TFI1"))
      catches.push_back(*static_cast<const s_data::s_catch_trawl_struct*>(payload));
    else if (type == fourcc("MES1"))
      messages.push_back(*static_cast<const s_data::s_message_struct*>(payload));
  }

  // Assigning a fresh instance empties every vector at once.
  void clear() { *this = s_recording_sink(); }

  std::vector<s_put> puts;
  std::vector<s_data::s_sounder_struct> sounder;
  std::vector<s_data::s_trawl_struct> trawl;
  std::vector<s_data::s_temperature_struct> temperatures;
  std::vector<s_data::s_trawl_depth_struct> depths;
  std::vector<s_data::s_catch_trawl_struct> catches;
  std::vector<s_data::s_message_struct> messages;
};

} // namespace s_core::s_devices::s_ktrb_network
