#pragma once
#include <string>

namespace s_core::s_io {

// Ports 41 to 49 are the virtual-port channels 1 to 9; any other number is
// none (0), so no name is ever made from anything but a channel digit.
int vport_channel(int port);

// The mapping of one direction of a channel: "FileMap_FromNS_01" is what the
// other program writes and this one reads, "FileMap_ToNS_01" the reverse.
std::string vport_map_name(bool from_other, int channel);

} // namespace s_core::s_io
