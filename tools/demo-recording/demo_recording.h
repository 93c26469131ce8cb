#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "devices/recorder/recorder_config.h"
#include "tools/sim/sim_transceivers.h"

// The demo's recording: a few minutes of the simulated vessel written as the
// display program's recorder writes what it receives. Each ping's echo frame
// goes through the sounder device's own receive path (frame assembly,
// settings lookup, line and trailer decoding) and the ship's sentences
// through the NMEA device's decoders, so the packets are those a live run
// would record; the recorder's writer puts them into a record file of the
// configured group. The same seed gives the same file.
namespace s_core::s_sim {

// A span of the run in which a transceiver (by its place among the
// request's) sends nothing, as one that is down: from_s up to, not
// including, to_s.
struct s_silence {
  size_t transceiver = 0;
  unsigned from_s = 0, to_s = 0;
};

struct s_recording_request {
  std::vector<s_sim_transceiver> transceivers;
  std::vector<s_silence> silences;
  uint64_t seed = 1;
  unsigned seconds = 180;
  std::tm start{}; // local time of the first ping: the file's name and clock
};

// The recorder's group that records echo lines (takes "SC" packets) in the
// configuration file `file` of the program folder `base` (with its
// separator). False, with the reason, when the file has none.
bool echo_group_of(const std::wstring& base, const std::wstring& file, s_recorder::s_group_config& group,
                   std::string& error);

// Writes the recording into `folder` (with its separator): the file's path,
// or empty with the reason.
std::wstring write_demo_recording(const s_recorder::s_group_config& group, const std::wstring& folder,
                                  const s_recording_request& request, std::string& error);

} // namespace s_core::s_sim
