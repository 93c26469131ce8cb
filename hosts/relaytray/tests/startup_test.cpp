// The start-up sequence: one code per step that can fail, each shown to the
// user with the line that the log gets too, and nothing kept after a failure.
#include <gtest/gtest.h>

#include "hosts/relaytray/core/s_relay_core.h"
#include "hosts/relaytray/core/startup_result.h"
#include "hosts/relaytray/tests/relay_fixture.h"
#include "platform/utf16.h"
#include "shared/i_config.h"
#include "storage/s_storage_packets.h"
#include "tests/support/log_capture.h"
#include "unitmaster/unitmaster.h"
#include "wirehub/wirehub.h"

using namespace s_core;
using namespace s_core::s_relaytray;
using namespace relaytray_test;

namespace {

// The step the factories below make fail.
enum class e_fail { none, config, store, units, links, io, devices };
// Read by the factories and the refusing configuration at the moment each is called, so a case
// sets it before building the core; the fixture's destructor puts it back to none so that a later
// test gets working factories.
e_fail g_fail = e_fail::none;

// The real configuration, except that creating links or devices fails.
class s_refusing_config final : public i_config {
public:
  // Owns the wrapped configuration: the destructor releases it.
  explicit s_refusing_config(i_config* inner) : m_inner(inner) {}
  ~s_refusing_config() override { m_inner->release(); }
  bool load_configuration(const wchar_t* file) override { return m_inner->load_configuration(file); }
  bool save_configuration(const wchar_t* file) override { return m_inner->save_configuration(file); }
  // Short-circuits, so when devices are the failing step the real configuration is never asked to
  // create them.
  bool initialize_devices(s_devices::i_unitmaster* units) override {
    return g_fail != e_fail::devices && m_inner->initialize_devices(units);
  }
  bool initialize_io(s_io::i_wirehub* links) override {
    return g_fail != e_fail::io && m_inner->initialize_io(links);
  }
  // The display-side steps report failure without touching the wrapped configuration.
  bool initialize_languages(s_resources::i_lang_controller*) override { return false; }
  bool initialise_profile(i_profile*) override { return false; }
  bool initialize_theme(s_resources::i_theme_mgr*) override { return false; }
  bool apply_screen(i_window*) override { return false; }
  const wchar_t* get_userdata_path() override { return m_inner->get_userdata_path(); }
  bool get_try_fbo() override { return false; }
  bool get_change_syscolors() override { return false; }
  // Forwarded so that the case with an unreadable link sees the real configuration's refusal
  // rather than an empty list.
  std::vector<s_refused_link> get_refused_links() override { return m_inner->get_refused_links(); }

private:
  i_config* m_inner;
};

// Each factory returns null only when g_fail names its own step, and init_core must turn that null
// into the step's code; for example g_fail = store makes the store factory return null, and the
// case expects CSPO.
const s_relay_core::s_factories failing_factories = {
    [](const wchar_t* base) -> i_config* {
      return g_fail == e_fail::config ? nullptr : new s_refusing_config(create_configuration(base));
    },
    []() { return g_fail == e_fail::store ? nullptr : s_proto::create_storage_packets(); },
    []() { return g_fail == e_fail::units ? nullptr : s_devices::create_unitmaster(); },
    []() { return g_fail == e_fail::links ? nullptr : s_io::create_wirehub(); },
};

// One start-up failure: the file written, the step forced to fail, and the four-character code and
// status the core must report.
struct s_case {
  const char* name;
  const char* file; // the configuration file's text; null when there is none
  e_fail fail;
  const char* code;
  const char* status; // with %s for the configuration file's path
};

// working holds a sharing group and an NMEA group; without_sharing drops the sharing group, so
// loading succeeds but the FNSY check fails.
const std::string working = configuration_xml(serial_links(), standin_sharing_group() + nmea_group());
const std::string without_sharing = configuration_xml(serial_links(), nmea_group());
// A plotter's LAN link whose destination is typed wrong.
const std::string unreadable_link =
    configuration_xml("  <links_group module=\"links/ipwire.lci\">\n    <link id=\"PLOTTER\" port=\"0\" "
                      "param=\"enable_send:1;dst:999.1.1.1;port_send:40650;\"/>\n  </links_group>\n",
                      standin_sharing_group());

// Two cases share FCNC (a missing and an unreadable file) and two share CIIC (refused links and an
// unreadable link); only the status text tells them apart.
const s_case cases[] = {
    {"no configuration object", working.c_str(), e_fail::config, "CCNC",
     "The configuration object cannot be created"},
    {"missing file", nullptr, e_fail::none, "FCNC", "The configuration file '%s' is missing"},
    {"bad file", "<configuration><devices>", e_fail::none, "FCNC",
     "The configuration file '%s' cannot be read (see the log file)"},
    {"no packet store", working.c_str(), e_fail::store, "CSPO", "The packet store cannot be created"},
    {"no device controller", working.c_str(), e_fail::units, "CCDC",
     "The device controller cannot be created"},
    {"no link controller", working.c_str(), e_fail::links, "CCIC", "The link controller cannot be created"},
    {"links refused", working.c_str(), e_fail::io, "CIIC",
     "The links of '%s' cannot be created (see the log file)"},
    {"a link it cannot read", unreadable_link.c_str(), e_fail::none, "CIIC",
     "The link 'PLOTTER' (LAN) of '%s' is not used: its parameter 'dst:999.1.1.1' cannot be read"},
    {"devices refused", working.c_str(), e_fail::devices, "CIDC",
     "The devices of '%s' cannot be created (see the log file)"},
    {"no sharing device", without_sharing.c_str(), e_fail::none, "FNSY",
     "'%s' names no network sharing device (module devices/fleetcast.dev)"},
};

class startup : public testing::Test {
protected:
  // g_fail is global, so a test that stops midway through the cases would otherwise leave a step
  // failing for the next test.
  ~startup() override { g_fail = e_fail::none; }
  s_test::s_log_capture log;
  s_relay_folder folder;
};

// Replaces only the first %s; a status without one, such as "The packet store cannot be created",
// comes back unchanged.
std::string replace_path(std::string text, const std::string& path) {
  const size_t at = text.find("%s");
  return at == std::string::npos ? text : text.replace(at, 2, path);
}

} // namespace

TEST_F(startup, every_failing_step_has_its_code_its_status_and_its_log_line) {
  const std::string path = s_platform::to_utf8(folder.configuration_path());
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed for every case, so the missing-file case does not find a file left by the case
    // before it.
    std::filesystem::remove(folder.path("proxy_configuration.xml"));
    if (c.file)
      folder.write_configuration(c.file);
    g_fail = c.fail;
    // A fresh core for each case, so that no case starts with anything held by the one before.
    s_relay_core core(nullptr, failing_factories);
    const s_result result = core.init_core(folder.base(), folder.configuration());

    EXPECT_EQ(fourcc_text(result.code), c.code);
    // Every listed failure carries a detail of zero.
    EXPECT_EQ(result.detail, 0);
    const std::string status = replace_path(c.status, path);
    EXPECT_EQ(s_platform::to_utf8(core.status()), status);
    // Exactly one matching line so far: the first failed init_core logs its status once.
    EXPECT_EQ(log.count_lines(std::string("|-ERROR-|\tRelay start-up failed ('") + c.code + "'): " + status),
              1u)
        << log.text();
    // Nothing is held: no device runs, and Start tries the whole start-up again.
    EXPECT_EQ(core.get_storage(), nullptr);
    // start_relay runs the whole start-up again and fails the same way, which is why the same line
    // is then counted twice.
    EXPECT_FALSE(core.start_relay());
    EXPECT_FALSE(core.running());
    EXPECT_EQ(log.count_lines(std::string("|-ERROR-|\tRelay start-up failed ('") + c.code + "'): " + status),
              2u);
  }
}

TEST_F(startup, a_working_configuration_names_the_devices_it_found) {
  folder.write_configuration(working);
  // Default factories, so the real configuration, store, controllers and links are used.
  s_relay_core core(nullptr);
  EXPECT_TRUE(core.init_core(folder.base(), folder.configuration()).ok());
  EXPECT_EQ(core.status(), L"Ready: sharing device 'NET1', NMEA device 'NMEA1'");
  EXPECT_EQ(log.count_lines("| INFO  |\tRelay start-up OK: '" +
                            s_platform::to_utf8(folder.configuration_path()) +
                            "'. Ready: sharing device 'NET1', NMEA device 'NMEA1'"),
            1u)
      << log.text();
}
