// Loading device modules, creating devices and tuners, walking the devices.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "shared/i_device_enum.h"
#include "shared/i_device_tuner.h"
#include "shared/i_wirehub.h"
#include "unitmaster/tests/unitmaster_fixture.h"

using namespace s_core;
using namespace s_core::s_devices;
using s_core::s_test::unitmaster_fixture;
using testing::ElementsAre;

namespace {

class unitmaster : public unitmaster_fixture {};

// Records every device a walk reaches.
class s_walk final : public i_device_enum {
public:
  // mode is passed through unchanged from enum_devices. The tests create every device with x equal
  // to its id, so the check proves the walk hands over the device registered under that id.
  void on_device(const wchar_t* type_id, const wchar_t* device_id, i_device* device, int mode) override {
    seen.push_back(std::wstring(type_id) + L"|" + device_id + L"|" + std::to_wstring(mode));
    EXPECT_EQ(s_test::text_param(device, L"x"), device_id); // the device itself
  }
  std::vector<std::wstring> seen;
};

// A link controller that only records which links devices ask for.
class s_asked_wirehub final : public s_io::i_wirehub {
public:
  bool load_module(const wchar_t*) override { return false; }
  s_io::i_link_enumerator* get_enumerator(const wchar_t*) override { return nullptr; }
  bool is_module_loaded(const wchar_t*) override { return false; }
  s_io::i_link* get_link(const wchar_t*) override { return nullptr; }
  // Answers false for every id, so no device gets a link; only the order of the asked ids is
  // checked.
  bool has_link(const wchar_t* id) override {
    asked.push_back(id);
    return false;
  }
  bool add_link(s_io::i_link_enumerator*, const s_link_entry*) override { return false; }
  void remove_link(const wchar_t*) override {}
  bool get_param(const wchar_t*, const wchar_t*, s_variant*) override { return false; }
  std::vector<std::wstring> asked;
};

} // namespace

TEST_F(unitmaster, module_needs_all_three_exports) {
  const struct {
    const char* module;
    const char* missing; // null: loads
  } rows[] = {
      {"um_fake_full", nullptr},
      {"um_fake_no_device_export", "create_device_object"},
      {"um_fake_no_guid_export", "get_device_guid"},
      {"um_fake_no_tuner_export", "create_tuner_device_object"},
  };
  size_t refused = 0;
  // Each fake variant lacks exactly the export named in its row. Only um_fake_full loads, and a
  // refused one is unmapped before load_module returns.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.module);
    const std::wstring path = fake(r.module);
    EXPECT_EQ(m_units->load_module(path.c_str()), r.missing == nullptr);
    EXPECT_EQ(m_units->is_module_loaded(path.c_str()), r.missing == nullptr);
    EXPECT_EQ(mapped(r.module), r.missing == nullptr); // a refused module is unloaded at once
    // The library is opened before its exports are checked, so each row adds one Loaded library
    // line: after the third row, index 2, there are 3.
    EXPECT_EQ(m_log.count_lines("| TRACE |\tLoaded library ("), size_t(&r - rows) + 1);
    if (r.missing) {
      // One line naming the missing export.
      EXPECT_EQ(m_log.count_lines("|-ERROR-|\tCannot find library func: '"), ++refused) << m_log.text();
      EXPECT_EQ(m_log.count(std::string("Cannot find library func: '") + r.missing + "'"), 1u);
    }
  }
  // The last release unloads the one module that loaded.
  safe_release(m_units);
  EXPECT_FALSE(mapped("um_fake_full"));
}

// An absent file under devices fails at loading. A path that climbs out with .., starts in another
// folder, is absolute or is empty is refused by its text before any load.
TEST_F(unitmaster, module_paths_outside_the_devices_folder_or_absent_files_do_not_load) {
  const struct {
    std::wstring path;
    const char* line;
  } rows[] = {
      {L"devices/test/absent.dev", "|-ERROR-|\tCannot load library: 'devices/test/absent.dev'"},
      {L"../bin/devices/test/um_fake_full.dev", "|-ERROR-|\tModule path refused: '../bin/"},
      {L"links/test/um_fake_full.dev", "|-ERROR-|\tModule path refused: 'links/"},
      {L"/usr/lib/x86_64-linux-gnu/libm.so.6", "|-ERROR-|\tModule path refused: '/usr/lib/"},
      {L"", "|-ERROR-|\tModule path refused: ''"},
  };
  for (const auto& r : rows) {
    EXPECT_FALSE(m_units->load_module(r.path.c_str()));
    EXPECT_FALSE(m_units->is_module_loaded(r.path.c_str()));
    EXPECT_EQ(m_log.count_lines(r.line), 1u) << m_log.text();
  }
}

TEST_F(unitmaster, creates_configured_devices_once_per_id) {
  const std::wstring full = fake("um_fake_full");
  ASSERT_TRUE(m_units->load_module(full.c_str()));
  // Loading a loaded path again succeeds without opening it twice, so there is still one Loaded
  // library line.
  EXPECT_TRUE(m_units->load_module(full.c_str())); // the first load stands
  EXPECT_EQ(m_log.count("Loaded library ("), 1u);

  const s_device_entry first = entry(L"D1", L"first"), again = entry(L"D1", L"second");
  EXPECT_TRUE(m_units->create_device(full.c_str(), &first));
  // A taken id is refused and logged; the first device and its x stay.
  EXPECT_FALSE(m_units->create_device(full.c_str(), &again));
  EXPECT_EQ(m_log.count_lines("|-ERROR-|\tDevice is present: 'D1'"), 1u);

  i_device* device = m_units->get_device(L"D1");
  ASSERT_NE(device, nullptr);
  // get_device adds a reference for the caller on top of the controller's own, hence 2, and the
  // caller must release it.
  EXPECT_EQ(device->ref_count(), 2); // the controller's and ours
  EXPECT_EQ(s_test::text_param(device, L"x"), L"first");
  EXPECT_EQ(s_test::text_param(device, L"type"), L"FAKE");
  device->release();

  // Ids compare case-sensitively: d1 misses D1, returns null and logs one error.
  EXPECT_EQ(m_units->get_device(L"d1"), nullptr); // ids compare exactly
  EXPECT_EQ(m_log.count_lines("|-ERROR-|\tDevice is not finded: 'd1'"), 1u);
}

TEST_F(unitmaster, device_of_a_module_that_did_not_load_is_refused_without_throwing) {
  const std::wstring absent = fake("absent");
  EXPECT_FALSE(m_units->load_module(absent.c_str()));
  const s_device_entry d = entry(L"D1");
  bool created = true;
  // A module that never loaded is an ordinary failure, giving false and a fatal log line. It is
  // not an exception as with a null device below.
  EXPECT_NO_THROW(created = m_units->create_device(absent.c_str(), &d));
  EXPECT_FALSE(created);
  EXPECT_EQ(m_log.count_lines("|!FATAL!|\tCannot find device module: 'devices/test/absent.dev'"), 1u);
  EXPECT_EQ(m_units->get_device(L"D1"), nullptr);
}

TEST_F(unitmaster, null_device_from_a_module_is_an_exception) {
  const std::wstring null_device = fake("um_fake_null_device");
  ASSERT_TRUE(m_units->load_module(null_device.c_str()));
  const s_device_entry d = entry(L"D1");
  try {
    // The module loaded but create_device_object returned null. The controller throws and keeps
    // nothing, so the walk afterwards finds no device.
    m_units->create_device(null_device.c_str(), &d);
    ADD_FAILURE() << "no exception";
  } catch (const s_unitmaster_exeption& e) {
    EXPECT_STREQ(e.what(), "Cannot create device");
  }
  EXPECT_EQ(m_log.count_lines("|!FATAL!|\tCannot create device: 'devices/test/um_fake_null_device.dev'"), 1u);
  s_walk walk;
  m_units->enum_devices(nullptr, &walk, 0);
  EXPECT_TRUE(walk.seen.empty());
}

TEST_F(unitmaster, walks_devices_in_creation_order_with_the_type_filter) {
  const std::wstring a = fake("um_fake_player_a"), b = fake("um_fake_player_b"), nmea = fake("um_fake_nmea"),
                     full = fake("um_fake_full");
  for (const auto* path : {&a, &b, &nmea, &full})
    ASSERT_TRUE(m_units->load_module(path->c_str()));
  const struct {
    const std::wstring* module;
    const wchar_t* id;
  } devices[] = {{&a, L"P1"}, {&nmea, L"N1"}, {&full, L"F1"}, {&b, L"P2"}, {&a, L"P3"}};
  for (const auto& d : devices) {
    const s_device_entry e = entry(d.id, d.id); // x = id, checked by the walk
    ASSERT_TRUE(m_units->create_device(d.module->c_str(), &e));
  }

  s_walk players;
  m_units->enum_devices(L"PLAYER", &players, 1);
  EXPECT_THAT(players.seen, ElementsAre(L"PLAYER|P1|1", L"PLAYER|P2|1", L"PLAYER|P3|1"));
  // An empty filter and a null filter both walk every device. The type filter compares
  // case-sensitively, so player matches none.
  for (const wchar_t* all : {L"", static_cast<const wchar_t*>(nullptr)}) {
    s_walk every;
    m_units->enum_devices(all, &every, 0);
    EXPECT_THAT(every.seen,
                ElementsAre(L"PLAYER|P1|0", L"NMEA|N1|0", L"FAKE|F1|0", L"PLAYER|P2|0", L"PLAYER|P3|0"));
  }
  s_walk none;
  m_units->enum_devices(L"player", &none, 0);
  EXPECT_TRUE(none.seen.empty());

  s_asked_wirehub hub;
  // bind_links reaches each device in creation order, and each fake device asks the hub for a link
  // named after its own id.
  m_units->bind_links(&hub);
  EXPECT_THAT(hub.asked, ElementsAre(L"P1", L"N1", L"F1", L"P2", L"P3"));
}

TEST_F(unitmaster, tuners_are_handed_out_not_kept) {
  const std::wstring full = fake("um_fake_full"), null_tuner = fake("um_fake_null_tuner");
  ASSERT_TRUE(m_units->load_module(full.c_str()));
  ASSERT_TRUE(m_units->load_module(null_tuner.c_str()));

  // The controller hands the tuner out with one reference and keeps none, so the caller's release
  // ends it.
  i_device_tuner* tuner = m_units->create_tuner(full.c_str());
  ASSERT_NE(tuner, nullptr);
  EXPECT_EQ(tuner->ref_count(), 1);
  s_variant type;
  EXPECT_TRUE(tuner->get_param(L"type", &type));
  EXPECT_STREQ(type.value.ws, L"FAKE");
  tuner->release();

  const struct {
    std::wstring path;
    const char* what;
    const char* line;
  } failures[] = {
      {fake("um_fake_nmea"), "Cannot find device module",
       "|!FATAL!|\tCannot find device module: 'devices/test/um_fake_nmea.dev'"},
      {null_tuner, "Cannot create tuner object",
       "|!FATAL!|\tCannot create tuner object: 'devices/test/um_fake_null_tuner.dev'"},
  };
  // Unlike create_device, create_tuner throws for a module that was never loaded (um_fake_nmea is
  // not loaded in this test) as well as for a null tuner, and logs one fatal line each.
  for (const auto& f : failures) {
    try {
      m_units->create_tuner(f.path.c_str());
      ADD_FAILURE() << "no exception for " << f.what;
    } catch (const s_unitmaster_exeption& e) {
      EXPECT_STREQ(e.what(), f.what);
    }
    EXPECT_EQ(m_log.count_lines(f.line), 1u) << m_log.text();
  }
}

TEST_F(unitmaster, last_release_releases_devices_then_unloads_modules) {
  const std::wstring full = fake("um_fake_full"), nmea = fake("um_fake_nmea");
  ASSERT_TRUE(m_units->load_module(full.c_str()));
  ASSERT_TRUE(m_units->load_module(nmea.c_str()));
  const s_device_entry f = entry(L"F1"), n = entry(L"N1");
  ASSERT_TRUE(m_units->create_device(full.c_str(), &f));
  ASSERT_TRUE(m_units->create_device(nmea.c_str(), &n));
  // The last release must release every device before unloading its module. Both modules log
  // Unloaded library, no leak is reported and neither stays mapped.
  EXPECT_NO_THROW(safe_release(m_units));
  EXPECT_EQ(m_log.count_lines("| TRACE |\tUnloaded library: '"), 2u);
  EXPECT_EQ(m_log.count("Leak"), 0u);
  EXPECT_FALSE(mapped("um_fake_full"));
  EXPECT_FALSE(mapped("um_fake_nmea"));
}
