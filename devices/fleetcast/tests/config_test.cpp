// The device's settings as the configuration utility writes them, and the
// filter they make.
#include <gtest/gtest.h>

#include "devices/fleetcast/ridivi_config.h"
#include "shared/fourcc.h"
#include "tests/support/config_nodes.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_devices;
using s_test::element;

namespace {

// Builds a device element whose role, remote and packs children hold the given attributes; the
// packet elements go inside packs, and the id and enabled attributes are fixed.
s_config_node sharing_node(std::vector<s_config_prop> role, std::vector<s_config_prop> remote,
                           std::vector<s_config_prop> packs, std::vector<s_config_node> packets) {
  return element(L"device", {{L"id", L"NET1"}, {L"enabled", L"1"}},
                 {element(L"role", std::move(role)), element(L"remote", std::move(remote)),
                  element(L"packs", std::move(packs), std::move(packets))});
}

// With no only_server the attribute is left out entirely, so the reader sees it missing rather
// than empty.
s_config_node packet(const wchar_t* id, const wchar_t* only_server = nullptr) {
  if (!only_server)
    return element(L"packet", {{L"id", id}});
  return element(L"packet", {{L"id", id}, {L"only_server", only_server}});
}

} // namespace

// The filter keeps the element order once the empty id and the x element are dropped: TME, SC,
// NMA, MES, so SC is at index 1 and NMA at index 2.
TEST(config, the_utilitys_element_gives_roles_ports_group_and_filter) {
  const s_ridivi_config c = read_ridivi_config(
      sharing_node({{L"server", L"1"}, {L"forced_start_server", L"0"}}, {{L"port", L"5000"}},
                   {{L"group_ip", L"239.1.2.3"}, {L"group_port", L"5001"}},
                   {packet(L"TME"), packet(L""), packet(L"SC"), packet(L"NMA", L"1"), packet(L"MES", L"no"),
                    element(L"x")}));
  EXPECT_TRUE(c.role_server);
  EXPECT_FALSE(c.forced_start);
  EXPECT_EQ(c.server_port, 5000);
  EXPECT_EQ(c.group_port, 5001);
  EXPECT_EQ(c.group_address, "239.1.2.3");
  ASSERT_EQ(c.filter.size(), 4u); // the empty id and the other element add nothing
  EXPECT_EQ(c.filter[0].id.value, 0x544D4500u);
  EXPECT_FALSE(c.filter[0].only_server);
  // The two-letter id SC leaves the low two bytes of the mask clear, so any type that starts with
  // SC matches, as the SC1\x02 row below shows.
  EXPECT_EQ(c.filter[1].id.mask, 0xFFFF0000u);
  EXPECT_TRUE(c.filter[2].only_server);
  EXPECT_TRUE(c.filter[3].only_server); // any text marks it
}

TEST(config, missing_or_unusable_values_keep_the_defaults) {
  // Captured so the warnings for rejected values can be counted.
  s_test::s_log_capture log;
  const s_ridivi_config none = read_ridivi_config(element(L"device"));
  EXPECT_FALSE(none.role_server);
  EXPECT_EQ(none.server_port, ridivi_default_server_port);
  EXPECT_EQ(none.group_port, ridivi_default_group_port);
  EXPECT_EQ(none.group_address, ridivi_default_group);
  EXPECT_TRUE(none.filter.empty());

  // Each value fails in its own way: a non-numeric flag, a flag of 2, a port above 65535, a port
  // with trailing text, and a group address outside the multicast range.
  const s_ridivi_config bad = read_ridivi_config(
      sharing_node({{L"server", L"yes"}, {L"forced_start_server", L"2"}}, {{L"port", L"70000"}},
                   {{L"group_ip", L"192.168.1.255"}, {L"group_port", L"12x"}}, {}));
  EXPECT_FALSE(bad.role_server); // not a number: 0
  // 2 is taken as set rather than rejected.
  EXPECT_TRUE(bad.forced_start);
  EXPECT_EQ(bad.server_port, ridivi_default_server_port);
  EXPECT_EQ(bad.group_port, ridivi_default_group_port);
  EXPECT_EQ(bad.group_address, ridivi_default_group);
  // The warnings name the default that replaces a bad port, so the expected text is built from the
  // constants.
  const std::string server = std::to_string(ridivi_default_server_port);
  const std::string group = std::to_string(ridivi_default_group_port);
  EXPECT_EQ(log.count("Network sharing: '70000' is not a port for 'port', " + server + " is used"), 1u)
      << log.text();
  EXPECT_EQ(log.count("Network sharing: '12x' is not a port for 'group_port', " + group + " is used"), 1u);
  EXPECT_EQ(log.count("Network sharing: '192.168.1.255' is not a multicast group"), 1u);
}

TEST(config, received_types_pass_the_filter_as_the_role_allows) {
  // Empty role, remote and packs nodes: only the packet list matters here.
  const s_ridivi_config c = read_ridivi_config(
      sharing_node({}, {}, {}, {packet(L"POS"), packet(L"SC"), packet(L"NMA", L"1"), packet(L"SSS1")}));
  struct s_row {
    const char* type;
    bool client, serving;
  } const rows[] = {
      {"POS1", true, true},   {"SC1\x02", true, true}, {"NMA1", false, true},
      {"DPH1", false, false}, {"SSS1", true, true},    {"SSS2", false, false},
  };
  for (const s_row& r : rows) {
    SCOPED_TRACE(r.type);
    const uint32_t type = fourcc(r.type[0], r.type[1], r.type[2], r.type[3]);
    EXPECT_EQ(ridivi_filter_accepts(c.filter, type, false), r.client);
    // Server-only entries pass only when the third argument is true.
    EXPECT_EQ(ridivi_filter_accepts(c.filter, type, true), r.serving);
  }
}
