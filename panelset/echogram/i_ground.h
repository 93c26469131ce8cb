#pragma once
#include <cstdint>

namespace s_core::s_sounder {

// What a frequency panel tells its bottom search about the receiver.
struct s_ground_settings {
  uint16_t start = 0;    // centimetres below the transducer the search may begin
  uint8_t gain = 0;      // current gain step
  uint8_t automatic = 0; // automatic gain: non-zero = on
};

// Results of a bottom search, called on its worker thread.
class i_ground_listener {
public:
  // After every searched line: the bottom depth in metres, 0 when there is
  // none. 0 means "no bottom", never a bottom at the transducer: depth
  // alarms must not treat it as a depth.
  virtual void on_depth(double depth) = 0;
  // Automatic gain asks for another gain step.
  virtual void on_gain(uint8_t gain) = 0;

protected:
  ~i_ground_listener() = default;
};

// A bottom search: finds the bottom echo in every line it is given and
// follows it from line to line.
class i_ground {
public:
  virtual ~i_ground() = default;
  // Keeps the listener (not owned); mode 1 limits automatic gain to step 7,
  // any other to 15. True when the worker runs.
  virtual bool init(i_ground_listener* listener, int mode) = 0;
  // Copies one line, one amplitude per centimetre from the transducer.
  virtual void put_data(const uint16_t* samples, int count) = 0;
  // restart: search afresh. Otherwise a changed gain step or automatic gain
  // lets the search settle again, anything else restarts it.
  virtual void set_params(bool restart, const s_ground_settings* settings) = 0;
  // e_type_search: 0 adaptive, 1 by level (`level` dB below full scale).
  virtual void set_search_type(int type, uint16_t level) = 0;
  // Lines put from now on belong to `generation` (0 until this is called),
  // so that an answer for a line from before a loss can be told apart.
  virtual void set_generation(uint32_t generation) = 0;
  // Inside a listener call, on the worker: the generation of the line the
  // call answers.
  virtual uint32_t answer_generation() const = 0;
};

} // namespace s_core::s_sounder
