#pragma once
#include <cstdint>
#include <random>

namespace s_core::s_devices::s_ktrb_network {

// Where the command frames take their key steps, filler bytes and reply key
// positions from. Injected so tests can fix every byte of a frame.
class i_frame_random {
public:
  virtual ~i_frame_random() = default;
  // A uniform value in [0, bound); bound is at least 1.
  virtual uint32_t below(uint32_t bound) = 0;
};

// The generator the device and the tuner use. Not thread-safe: each owner
// calls it under its own lock or from one thread.
class s_frame_random final : public i_frame_random {
public:
  s_frame_random();
  uint32_t below(uint32_t bound) override;

private:
  std::mt19937 m_engine;
};

} // namespace s_core::s_devices::s_ktrb_network
