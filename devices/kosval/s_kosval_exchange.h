#pragma once
#include <cstdint>

#include "devices/kosval/kosval_frames.h"
#include "shared/s_data_sounder.h"

namespace s_core::s_devices::s_kosval {

// Which of the device's two links a mode uses.
enum class e_link_choice : uint8_t {
  built_in, // mode 1: the display runs embedded in a host
  external, // mode 2: the display runs on its own
};

// What a state packet asks of the device, in this order: switch links (and
// so start or stop the periodic blocks), then write the state frame.
struct s_state_step {
  bool switch_link = false;
  e_link_choice link = e_link_choice::built_in;
  bool send_state = false;
  s_frame state;
};

// The bridge exchange without its lock and links: the blocks and their masks,
// the state block, the modes and gates the application's state packets set,
// and the send period. Not thread-safe: the device calls every operation
// under its lock, and writes the frames it gets back to its link after.
class s_kosval_exchange {
public:
  static constexpr uint32_t send_period_ms = 1000;

  // Which blocks the installation sends.
  void configure(bool navigation, bool sounder) {
    m_navigation_on = navigation;
    m_sounder_on = sounder;
  }

  s_state_step on_server_state(const s_data::s_server_state_struct& state);

  // A data packet of `type` with its payload. True when it is a mark to
  // forward now, its frame in `mark`.
  bool on_data(uint32_t type, const void* payload, s_frame& mark);

  // Adds the elapsed time while the periodic blocks run; true when a period
  // is complete and the blocks are due.
  bool tick(uint32_t elapsed_ms);

  // The frames of the blocks that got fresh values since they last went
  // out (none, one or two); their masks start again at 0, the values stay.
  uint32_t take_blocks(s_frame (&frames)[2]);

  const s_nav_block& navigation() const { return m_navigation; }
  const s_sounder_block& sounder() const { return m_sounder; }
  const s_state_block& state() const { return m_state; }
  bool periodic() const { return m_periodic; }

private:
  void take(uint32_t type, const void* payload);
  void apply_mask_rules();

  s_sounder_block m_sounder;
  s_nav_block m_navigation;
  s_state_block m_state;
  uint32_t m_local_state = 0;
  uint32_t m_mode = 0;
  uint8_t m_local_gate = 0;
  uint8_t m_remote_gate = 0;
  uint32_t m_elapsed_ms = 0;
  bool m_periodic = false;
  bool m_navigation_on = false;
  bool m_sounder_on = false;
};

} // namespace s_core::s_devices::s_kosval
