/*
 * Helpers for the rigtune core tests. They read the shared test data file, make checked text
 * substitutions, check that only loopback interfaces are up, and load a configuration through
 * s_config. tree_text renders the loaded data as indented lines that can be compared as plain
 * strings.
 */
#include "rigtune/tests/core/rigtune_fixture.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <fstream>

namespace s_core::s_test {
namespace {

// Writes one line per node, indented two spaces per depth, giving the name and then each prop as
// name="value" in stored order. Children recurse one level deeper.
void node_text(const s_config_node& node, int depth, std::string& out) {
  out += std::string(2 * depth, ' ') + s_platform::to_utf8(node.name);
  for (const s_config_prop& p : node.props)
    out += " " + s_platform::to_utf8(p.name) + "=\"" + s_platform::to_utf8(p.value) + "\"";
  out += "\n";
  for (const s_config_node& child : node.children)
    node_text(child, depth + 1, out);
}

} // namespace

std::string every_kind_text() {
  // Reads the whole file unchanged. If the file cannot be opened, the result is an empty string.
  std::ifstream in(std::string(KVR_SOURCE_DIR) + "/rigtune/tests/core/data/every_kind.xml", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces only the first match. A missing `from` is a non-fatal test failure, and the text comes
// back unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

// Any interface that is up and not loopback makes this false. A failed getifaddrs also gives
// false, while an empty list gives true.
bool only_loopback_is_up() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0)
    return false;
  bool only = true;
  for (const ifaddrs* i = list; i; i = i->ifa_next)
    if ((i->ifa_flags & IFF_UP) && !(i->ifa_flags & IFF_LOOPBACK))
      only = false;
  ::freeifaddrs(list);
  return only;
}

std::string tree_text(const s_config_data& data) {
  std::string out = "language " + s_platform::to_utf8(data.language_module) + "\n";
  out += "userdata " + s_platform::to_utf8(data.userdata_path) + "\n";
  out += "theme " + s_platform::to_utf8(data.theme_module) + "\n";
  // The four screen flags are written back to back with no separator.
  out += "screen " + std::to_string(data.fullscreen) + std::to_string(data.fixedscreen) +
         std::to_string(data.try_fbo) + std::to_string(data.change_syscolors) + "\n";
  for (const s_links_group& group : data.links_groups) {
    out += "links_group " + s_platform::to_utf8(group.module) + "\n";
    for (const s_link_entry& link : group.links)
      out += "  link id=\"" + s_platform::to_utf8(link.id) + "\" port=\"" + s_platform::to_utf8(link.port) +
             "\" param=\"" + s_platform::to_utf8(link.param) + "\"\n";
  }
  for (const s_device_group& group : data.device_groups) {
    out += "device_group " + s_platform::to_utf8(group.module) + "\n";
    for (const s_device_entry& device : group.devices)
      node_text(device.node, 1, out);
  }
  return out;
}

s_config_data read_configuration(const s_program_folder& folder, const std::string& name) {
  s_config config(folder.base().c_str());
  // A failed load is recorded as a non-fatal failure, and whatever data the config holds is still
  // returned.
  EXPECT_TRUE(config.load_configuration(folder.file_name(name).c_str())) << name;
  return config.data();
}

} // namespace s_core::s_test
