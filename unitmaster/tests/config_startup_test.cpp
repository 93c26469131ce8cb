// The configuration drives the controller: it loads every device group's
// module by its resolved path and creates the group's devices; a module that
// breaks its contract fails start-up without an exception escaping.
#include <gmock/gmock.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/s_config.h"
#include "shared/i_device_enum.h"
#include "unitmaster/s_unitmaster.h"
#include "unitmaster/tests/unitmaster_fixture.h"

using namespace s_core;
using namespace s_core::s_devices;
using testing::ElementsAre;

namespace {

// Adds a configuration on top of the fixture's controller. SetUp runs the base first, so m_units
// exists before any test hands it to initialize_devices. TearDown releases the configuration
// before the base releases the controller.
class unitmaster_config : public s_test::unitmaster_fixture {
protected:
  void SetUp() override {
    unitmaster_fixture::SetUp();
    // The configuration's base folder is the program folder, as in the programs.
    m_config = new s_config((s_platform::from_utf8(KVR_BIN_DIR) + L"/").c_str());
  }
  void TearDown() override {
    safe_release(m_config);
    unitmaster_fixture::TearDown();
  }

  // Registers the group under its module path, then each entry under that same path, so a device
  // is always added to a group that already exists.
  void add_group(const wchar_t* module, std::vector<s_device_entry> devices) {
    m_config->data().add_device_group(module);
    for (const auto& d : devices)
      m_config->data().add_device(module, d);
  }

  s_config* m_config = nullptr;
};

// Records each walked device as type|id|x, with x asked of the device itself, so a wrong device
// behind an id shows in the text.
class s_ids final : public i_device_enum {
public:
  void on_device(const wchar_t* type_id, const wchar_t* device_id, i_device* device, int) override {
    seen.push_back(std::wstring(type_id) + L"|" + device_id + L"|" + s_test::text_param(device, L"x"));
  }
  std::vector<std::wstring> seen;
};

} // namespace

// The backslash path still loads. The absent module logs one load error and its D3 is skipped
// without failing start-up. The second D1 is refused while the first keeps x a.
TEST_F(unitmaster_config, device_groups_become_devices) {
  add_group(L"devices\\test\\um_fake_full.dev", {entry(L"D1", L"a"), entry(L"D2", L"b")});
  add_group(L"devices/test/absent.dev", {entry(L"D3")});
  add_group(L"devices/test/um_fake_nmea.dev", {entry(L"N1", L"c"), entry(L"D1", L"again")});
  EXPECT_TRUE(m_config->initialize_devices(m_units));
  s_ids walk;
  m_units->enum_devices(nullptr, &walk, 0);
  EXPECT_THAT(walk.seen, ElementsAre(L"FAKE|D1|a", L"FAKE|D2|b", L"NMEA|N1|c"));
  EXPECT_EQ(m_log.count_lines("|-ERROR-|\tCannot load library: '"), 1u);
  EXPECT_EQ(m_log.count_lines("|-ERROR-|\tDevice id 'D1' given twice"), 1u);
}

// BAD comes back null, so D3 after it is never created, while D1 of the earlier group stays. The
// entry's default empty x makes D1 answer an empty text, not ?.
TEST_F(unitmaster_config, null_device_fails_start_up_without_throwing) {
  add_group(L"devices/test/um_fake_full.dev", {entry(L"D1")});
  add_group(L"devices/test/um_fake_null_device.dev", {entry(L"BAD"), entry(L"D3")});
  bool started = true;
  EXPECT_NO_THROW(started = m_config->initialize_devices(m_units));
  EXPECT_FALSE(started);
  EXPECT_EQ(m_log.count_lines("|!FATAL!|\tCannot create device: '"), 1u) << m_log.text();
  EXPECT_EQ(m_log.count_lines("|!FATAL!|\tDevice start-up stopped: 'Cannot create device'"), 1u);
  s_ids walk;
  m_units->enum_devices(nullptr, &walk, 0);
  EXPECT_THAT(walk.seen, ElementsAre(L"FAKE|D1|"));
}

TEST_F(unitmaster_config, an_installation_whose_devices_folder_is_a_link_loads_its_modules) {
  namespace fs = std::filesystem;
  // The process id in the name keeps concurrent runs from sharing a folder. Its devices entry is a
  // link to the build's test modules, so devices/um_fake_full.dev resolves through the link.
  const fs::path program = fs::temp_directory_path() / ("kvr-linked-install-" + std::to_string(::getpid()));
  fs::create_directories(program);
  fs::create_directory_symlink(fs::path(KVR_BIN_DIR) / "devices" / "test", program / "devices");
  const std::wstring folder = program.wstring() + L"/";
  auto* units = new s_unitmaster(folder);
  auto* config = new s_config(folder.c_str());
  config->data().add_device_group(L"devices/um_fake_full.dev");
  config->data().add_device(L"devices/um_fake_full.dev", entry(L"D1", L"linked"));
  EXPECT_TRUE(config->initialize_devices(units));
  s_ids walk;
  units->enum_devices(nullptr, &walk, 0);
  EXPECT_THAT(walk.seen, ElementsAre(L"FAKE|D1|linked"));
  EXPECT_EQ(m_log.count("|-ERROR-|"), 0u) << m_log.text();
  config->release();
  units->release();
  // remove_all deletes the link itself without following it, so the build's modules stay.
  fs::remove_all(program);
}
