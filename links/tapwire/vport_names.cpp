/*
 * Maps ports 41 to 49 to channels 1 to 9, and names a direction's mapping with a two-digit
 * channel, e.g. "FileMap_ToNS_09".
 */
#include "links/tapwire/vport_names.h"

#include <cstdio>

namespace s_core::s_io {

int vport_channel(int port) {
  return port >= 41 && port <= 49 ? port - 40 : 0;
}

std::string vport_map_name(bool from_other, int channel) {
  char name[32];
  std::snprintf(name, sizeof name, "%s_%s_%02d", "FileMap", from_other ? "FromNS" : "ToNS", channel);
  return name;
}

} // namespace s_core::s_io
