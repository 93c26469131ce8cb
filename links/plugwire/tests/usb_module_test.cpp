/*
 * Loads the USB module through the link controller and checks what its enumerator exposes: the
 * name USB, no parameters and no listed ports. A link added for a converter description that is
 * absent reports the link's type identifier yet fails to open. Releasing everything must leave no
 * leak message in the log.
 */
#include <gtest/gtest.h>

#include "links/plugwire/s_usb_enumerator.h"
#include "shared/i_link.h"
#include "shared/s_variant.h"
#include "tests/support/log_capture.h"
#include "wirehub/wirehub.h"

using namespace s_core;
using namespace s_core::s_io;

namespace {

struct s_no_ports : i_link_enumerator_listener {
  // Counts calls; enumerate must never make one.
  bool on_port(i_link_enumerator*, s_link_entry*) override {
    ++calls;
    return true;
  }
  int calls = 0;
};

} // namespace

TEST(usb_module, loads_through_the_link_controller) {
  s_test::s_log_capture log;
  i_wirehub* hub = create_wirehub();
  const wchar_t* path = L"links/plugwire.lci";
  ASSERT_TRUE(hub->load_module(path)) << log.text();
  i_link_enumerator* e = hub->get_enumerator(path);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::wstring(e->get_name()), L"USB");
  s_variant value;
  EXPECT_FALSE(e->get_param(L"interface", &value));
  s_no_ports listener;
  e->enumerate(&listener);
  EXPECT_EQ(listener.calls, 0);

  // No converter carries this description on a test machine.
  const s_link_entry entry{L"usb", L"kvr test converter that is not there", L""};
  // Adding succeeds without the converter, which is looked for only at open.
  ASSERT_TRUE(hub->add_link(e, &entry));
  e->release();
  i_link* link = hub->get_link(L"usb");
  ASSERT_NE(link, nullptr);
  s_guid guid{};
  link->get_type_guid(&guid);
  EXPECT_EQ(guid, (s_guid{0x6177E5CB, 0x9D2B, 0x4029, {0xA0, 0xF3, 0xBD, 0xE0, 0xCA, 0x16, 0x11, 0xD6}}));
  EXPECT_FALSE(link->open(3));
  EXPECT_FALSE(link->is_open());
  link->release();
  hub->release();
  EXPECT_EQ(log.count("Leak"), 0u) << log.text();
}
