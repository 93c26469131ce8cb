// A device still held elsewhere when the controller goes: reported in the
// last release, after everything else is let go, by an exception to the
// releasing caller (never from a destructor).
#include <gtest/gtest.h>

#include "unitmaster/tests/unitmaster_fixture.h"

using namespace s_core;
using namespace s_core::s_devices;

namespace {
class unitmaster_leak : public s_test::unitmaster_fixture {};
} // namespace

TEST_F(unitmaster_leak, held_device_is_reported_and_its_module_stays_loaded) {
  // A module of its own: it stays mapped for the rest of the process.
  const std::wstring leaked = fake("um_fake_leaked"), nmea = fake("um_fake_nmea");
  ASSERT_TRUE(m_units->load_module(leaked.c_str()));
  ASSERT_TRUE(m_units->load_module(nmea.c_str()));
  const s_device_entry held_entry = entry(L"HELD", L"still here"), other = entry(L"OTHER"), n = entry(L"N1");
  ASSERT_TRUE(m_units->create_device(leaked.c_str(), &held_entry));
  ASSERT_TRUE(m_units->create_device(leaked.c_str(), &other));
  ASSERT_TRUE(m_units->create_device(nmea.c_str(), &n));
  i_device* held = m_units->get_device(L"HELD"); // as a panel would keep it

  try {
    safe_release(m_units);
    ADD_FAILURE() << "no exception";
  } catch (const s_unitmaster_exeption& e) {
    EXPECT_STREQ(e.what(), "Leak device");
  }
  EXPECT_EQ(m_units, nullptr);
  EXPECT_EQ(m_log.count_lines("|!FATAL!|\tLeak device: cnt ref: '2'"), 1u) << m_log.text();
  EXPECT_EQ(m_log.count("Leak device"), 1u); // only the held one
  EXPECT_EQ(m_log.count_lines("|!FATAL!|\tLibrary kept loaded: 'devices/test/um_fake_leaked.dev'"), 1u);
  EXPECT_EQ(m_log.count_lines("| TRACE |\tUnloaded library: '"), 1u);
  EXPECT_FALSE(mapped("um_fake_nmea"));

  // The holder still works with its device and ends it with its own release.
  ASSERT_TRUE(mapped("um_fake_leaked"));
  EXPECT_EQ(held->ref_count(), 1);
  EXPECT_EQ(s_test::text_param(held, L"x"), L"still here");
  held->release();
}
