/*
 * Seeds one Mersenne Twister from random_device and draws uniform values below a bound.
 */
#include "devices/pingnode/frame_random.h"

namespace s_core::s_devices::s_ktrb_network {

s_frame_random::s_frame_random() : m_engine(std::random_device{}()) {}

uint32_t s_frame_random::below(uint32_t bound) {
  // A bound of 0 becomes the range 0..0, so the call returns 0.
  return std::uniform_int_distribution<uint32_t>(0, bound ? bound - 1 : 0)(m_engine);
}

} // namespace s_core::s_devices::s_ktrb_network
