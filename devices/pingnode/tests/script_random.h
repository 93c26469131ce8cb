#pragma once
#include <cstdint>

#include "devices/pingnode/frame_random.h"

namespace s_core::s_devices::s_ktrb_network {

// A fixed sequence of values, so every byte of a built frame is known.
class s_script_random final : public i_frame_random {
public:
  uint32_t below(uint32_t bound) override { return (m_n++ * 37 + 11) % bound; }

private:
  uint32_t m_n = 0;
};

} // namespace s_core::s_devices::s_ktrb_network
