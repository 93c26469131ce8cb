#pragma once
// A station's sharing device as a configuration names it: the server's role
// taken by force, or a client's, on the group and ports the programs of a
// test share.
#include <string>

namespace s_core::s_test {

inline std::string sharing_device(bool server) {
  std::string packets;
  for (const char* id : {"TME", "DAT", "POS", "SPD", "HDG", "DPH", "TPW", "TFI", "TDS", "MES", "SC", "TC"})
    packets += std::string("          <packet id=\"") + id + "\"/>\n";
  return std::string("    <device_group module=\"devices/fleetcast.dev\">\n"
                     "      <device id=\"NET1\" enabled=\"1\">\n"
                     "        <role server=\"") +
         (server ? "1" : "0") + "\" forced_start_server=\"" + (server ? "1" : "0") +
         "\"/>\n"
         "        <remote port=\"43213\"/>\n"
         "        <packs group_ip=\"239.255.43.215\" group_port=\"43215\">\n" +
         packets +
         "        </packs>\n"
         "      </device>\n"
         "    </device_group>\n";
}

} // namespace s_core::s_test
