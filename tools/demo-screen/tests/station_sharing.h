// A demo station given the network sharing device: its module beside the
// program and its entry in the configuration.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/sharing_device.h"
#include "tools/demo-screen/tests/demo_station.h"

namespace s_core::s_test {

// The sharing device in the station's configuration, forced to serve or
// not, and its module beside the program: false when the configuration has
// no devices to add it to.
inline bool give_sharing(s_demo_station& station, bool forced) {
  namespace fs = std::filesystem;
  fs::create_directories(station.bin() / "devices");
  fs::copy_file(fs::path(KVR_BIN_DIR) / "devices" / "fleetcast.dev",
                station.bin() / "devices" / "fleetcast.dev", fs::copy_options::overwrite_existing);
  const fs::path file = station.bin() / "configuration.xml";
  std::string text = s_demo_station::text_of(file);
  const size_t devices_end = text.find("  </devices>");
  if (devices_end == std::string::npos)
    return false;
  text.insert(devices_end, sharing_device(forced));
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  return true;
}

} // namespace s_core::s_test
