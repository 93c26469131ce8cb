#pragma once
#include <string>
#include <vector>

// The configuration records that the configuration object hands to the link
// and device controllers and that every link and device keeps. They are plain
// values: copying an entry copies its whole element tree.
namespace s_core {

struct s_config_prop {
  std::wstring name;
  std::wstring value;

  bool operator==(const s_config_prop&) const = default;
};

// One XML element: its name, its attributes in file order and its element
// children. Text, comments and processing instructions are not kept.
struct s_config_node {
  std::wstring name;
  std::vector<s_config_prop> props;
  std::vector<s_config_node> children;

  // Value of the first attribute called `prop_name`; empty when there is none.
  std::wstring get_prop(const std::wstring& prop_name) const {
    for (const auto& p : props)
      if (p.name == prop_name)
        return p.value;
    return {};
  }

  bool operator==(const s_config_node&) const = default;
};

// One `link` element: the three attributes as written.
struct s_link_entry {
  std::wstring id;
  std::wstring port;
  std::wstring param;

  bool operator==(const s_link_entry&) const = default;
};

// One `device` element: its id and the whole element, read by the device.
struct s_device_entry {
  std::wstring id;
  s_config_node node;

  bool operator==(const s_device_entry&) const = default;
};

} // namespace s_core
