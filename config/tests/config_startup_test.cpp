/*
 * Checks the start-up walks of s_config. Each test fills the configuration data directly, hands
 * the walks fakes that record which module paths were loaded and which entries were created or
 * added, then compares those records, the lists of links and devices left out, and the logged
 * error lines. A record joins the full module path and the id with '|', so one comparison checks
 * the order, the path resolved under the base folder, and the module each entry went to. Paths in
 * the data may use backslashes, while the loaders receive them under the base with forward
 * slashes.
 */
#include <gmock/gmock.h>

#include <map>
#include <stdexcept>

#include "config/s_config.h"
#include "config/tests/config_fixture.h"
#include "platform/utf16.h"
#include "shared/i_lang_controller.h"
#include "shared/i_link_enumerator.h"
#include "shared/i_profile.h"
#include "shared/i_theme_mgr.h"
#include "shared/i_unitmaster.h"
#include "shared/i_window.h"
#include "shared/i_wirehub.h"
#include "tests/support/fake_link.h"
#include "tests/support/fake_theme_mgr.h"
#include "tests/support/null_profile.h"

using namespace s_core;
using testing::_;
using testing::ElementsAre;

namespace {

// Fakes that record the calls the configuration makes.
struct fake_enumerator : s_io::i_link_enumerator {
  void enumerate(s_io::i_link_enumerator_listener*) override {}
  s_io::i_link* create_link() override { return nullptr; }
  bool get_param(const wchar_t*, s_variant*) override { return false; }
  // "LAN" is what the configuration reports as a link's kind and what an overriding on_link reads
  // from the enumerator.
  const wchar_t* get_name() override { return L"LAN"; }
};

// A link whose module reads its parameters as `unreadable` says.
struct fake_link : s_test::s_fake_link {
  std::wstring unreadable;
  // Left empty, as for GOOD below, the link's parameters count as readable.
  std::wstring unreadable_param() override { return unreadable; }
  std::wstring receives; // what it would receive
  // Links sharing a non-empty key collide; links with an empty key, like SEND1 and SEND2 below,
  // stay.
  std::wstring receive_key() override { return receives; }
};

struct fake_wirehub : s_io::i_wirehub {
  std::vector<std::wstring> loaded;
  std::vector<std::wstring> added; // module path / link id
  std::vector<std::wstring> removed;
  // A std::map keeps each element at one address while others are added, so the pointer get_link
  // returns stays valid; an id not in the map gets no link.
  std::map<std::wstring, fake_link> links; // by id: those get_link finds
  std::wstring refuse;                     // a module that does not load
  std::wstring no_enumerator;              // a module that loads but offers no enumerator
  fake_enumerator enumerator;
  // Holds the module whose enumerator was handed out last; add_link prefixes each added id with
  // it, so the record shows which group a link was added under.
  std::wstring current;

  bool load_module(const wchar_t* path) override {
    loaded.push_back(path);
    // Every path is recorded, and only the one equal to refuse fails.
    return path != refuse;
  }
  s_io::i_link_enumerator* get_enumerator(const wchar_t* path) override {
    if (path == no_enumerator)
      return nullptr;
    current = path;
    // Each hand-out takes a reference, so a count back at 1 after a walk shows each one was
    // released.
    enumerator.add_ref();
    return &enumerator;
  }
  bool is_module_loaded(const wchar_t*) override { return false; }
  s_io::i_link* get_link(const wchar_t* id) override {
    const auto it = links.find(id);
    if (it == links.end())
      return nullptr;
    it->second.add_ref();
    return &it->second;
  }
  bool has_link(const wchar_t*) override { return false; }
  bool add_link(s_io::i_link_enumerator* e, const s_link_entry* entry) override {
    // The walk must add a link through the enumerator it was given.
    EXPECT_EQ(e, &enumerator);
    added.push_back(current + L"|" + entry->id);
    return true;
  }
  void remove_link(const wchar_t* id) override { removed.push_back(id); }
  bool get_param(const wchar_t*, const wchar_t*, s_variant*) override { return false; }
};

struct fake_unitmaster : s_devices::i_unitmaster {
  std::vector<std::wstring> loaded;
  std::vector<std::wstring> created; // module path / device id
  std::wstring refuse;
  std::wstring throws; // a device id whose creation throws

  bool load_module(const wchar_t* path) override {
    loaded.push_back(path);
    return path != refuse;
  }
  bool is_module_loaded(const wchar_t*) override { return false; }
  s_devices::i_device* get_device(const wchar_t*) override { return nullptr; }
  void enum_devices(const wchar_t*, s_devices::i_device_enum*, int) override {}
  bool create_device(const wchar_t* path, const s_device_entry* entry) override {
    // Throwing instead of returning false lets a test check that an exception from a device
    // factory stops the walk.
    if (entry->id == throws)
      throw std::runtime_error("Cannot create device");
    // The record ends with the node's x attribute, so a test can see that the node reached the
    // factory intact.
    created.push_back(std::wstring(path) + L"|" + entry->id + L"|" + entry->node.get_prop(L"x"));
    return true;
  }
  void bind_links(s_io::i_wirehub*) override {}
  s_devices::i_device_tuner* create_tuner(const wchar_t*) override { return nullptr; }
};

// The tests wrap these mocks in StrictMock, so any call not expected fails the test; that is how
// refused paths are shown never to reach the loader.
struct fake_languages : s_resources::i_lang_controller {
  MOCK_METHOD(bool, load, (const wchar_t*), (override));
  s_resources::i_language* get_language() override { return nullptr; }
};

struct fake_themes : s_test::s_fake_theme_mgr {
  MOCK_METHOD(bool, load_theme, (const wchar_t*), (override));
};

struct fake_window : i_window {
  MOCK_METHOD(int, set_screen_mode, (bool, bool), (override));
  void set_rect(const s_window_rect*) override {}
  void get_window_rect(s_window_rect*) override {}
  void get_saved_rect(s_window_rect*) override {}
  void begin_drag(bool) override {}
  void close() override {}
};

class config_startup : public config_fixture {
protected:
  // The configuration is built on the base folder only after the fixture has made that folder and
  // started the log.
  void SetUp() override {
    config_fixture::SetUp();
    m_config = new s_config(base().c_str());
  }
  void TearDown() override {
    // The null check lets a test release the configuration itself and clear m_config. The
    // configuration goes before the fixture stops the log and deletes the folder.
    if (m_config)
      m_config->release();
    config_fixture::TearDown();
  }
  s_config_data& data() { return m_config->data(); }
  // Builds the absolute path the walks should hand their loaders: the base, with its trailing
  // slash, plus a relative path written with forward slashes.
  std::wstring under(const wchar_t* rel) { return base() + rel; }

  s_config* m_config = nullptr;
};

// Gives a device element with id and x attributes and no children; x defaults to empty, which
// shows as a trailing '|' in the unit master's record.
s_device_entry device(const wchar_t* id, const wchar_t* x = L"") {
  return {id, {L"device", {{L"id", id}, {L"x", x}}, {}}};
}

} // namespace

TEST_F(config_startup, empty_configuration_walks_nothing) {
  fake_wirehub hub;
  fake_unitmaster units;
  // With no groups both walks succeed and no module is loaded.
  EXPECT_TRUE(m_config->initialize_devices(&units));
  EXPECT_TRUE(m_config->initialize_io(&hub));
  EXPECT_TRUE(hub.loaded.empty() && units.loaded.empty());
}

TEST_F(config_startup, links_are_added_group_by_group) {
  // This group's backslash is expected to reach the hub as a forward slash under the base.
  data().add_links_group(L"links\\ipwire.lci");
  data().add_link(L"links\\ipwire.lci", {L"L1", L"", L""});
  data().add_link(L"links\\ipwire.lci", {L"L2", L"", L""});
  data().add_links_group(L"links/broken.lci");
  data().add_link(L"links/broken.lci", {L"L3", L"", L""});
  data().add_links_group(L"links/empty.lci");
  data().add_link(L"links/empty.lci", {L"L4", L"", L""});
  // A path climbing out of the base is refused before any load, so it never appears among the
  // loaded modules.
  data().add_links_group(L"../outside.lci");
  data().add_link(L"../outside.lci", {L"L5", L"", L""});
  data().add_links_group(L"links/comwire.lci");
  data().add_link(L"links/comwire.lci", {L"L6", L"", L""});
  // Devices that name links: one directly, one deeper in its element.
  data().add_device_group(L"devices/pingnode.dev");
  // D1 names L3 in a direct link child, D2 names L5 one level down inside ports, and D3 names no
  // link and is listed nowhere below.
  s_device_entry sounder = device(L"D1");
  sounder.node.children.push_back({L"link", {{L"id", L"L3"}}, {}});
  data().add_device(L"devices/pingnode.dev", sounder);
  s_device_entry bridge = device(L"D2");
  bridge.node.children.push_back({L"ports", {}, {{L"link", {{L"id", L"L5"}}, {}}}});
  data().add_device(L"devices/pingnode.dev", bridge);
  data().add_device(L"devices/pingnode.dev", device(L"D3"));
  fake_wirehub hub;
  hub.refuse = under(L"links/broken.lci");
  hub.no_enumerator = under(L"links/empty.lci");
  EXPECT_TRUE(m_config->initialize_io(&hub));
  // Four modules load in group order: empty.lci loads but adds nothing, and the refused outside
  // path is not among them.
  EXPECT_THAT(hub.loaded, ElementsAre(under(L"links/ipwire.lci"), under(L"links/broken.lci"),
                                      under(L"links/empty.lci"), under(L"links/comwire.lci")));
  // Only links whose module loaded and gave an enumerator are added: L1 and L2 from ipwire, and L6
  // from comwire.
  EXPECT_THAT(hub.added, ElementsAre(under(L"links/ipwire.lci|L1"), under(L"links/ipwire.lci|L2"),
                                     under(L"links/comwire.lci|L6")));
  EXPECT_EQ(hub.enumerator.ref_count(), 1); // every enumerator handed out was released
  // What was left out, and who goes without: a module that would not load
  // and one refused by its path; one that loads without an enumerator is
  // its own fault, not an absent module.
  std::vector<std::string> absent;
  // Each entry gives the module as written in the data, its link ids and the devices naming them;
  // broken.lci failed to load and outside.lci was refused, while empty.lci is not listed.
  for (const s_absent_links& a : m_config->get_absent_links()) {
    std::string line = s_platform::to_utf8(a.module) + ":";
    for (const std::wstring& id : a.links)
      line += " " + s_platform::to_utf8(id);
    line += " /";
    for (const std::wstring& id : a.users)
      line += " " + s_platform::to_utf8(id);
    absent.push_back(line);
  }
  EXPECT_THAT(absent, ElementsAre("links/broken.lci: L3 / D1", "../outside.lci: L5 / D2"));
  const auto errors = log_lines("|-ERROR-|");
  // Three error lines are logged, and the first two are matched by their text.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("Link module 'links/broken.lci' not loaded: 1 link(s) of it absent"),
            std::string::npos);
  EXPECT_NE(errors[1].find("Module path refused: '../outside.lci'"), std::string::npos);
  // Another start-up starts the list anew.
  EXPECT_TRUE(m_config->initialize_io(&hub));
  EXPECT_EQ(m_config->get_absent_links().size(), 2u);
}

// A link whose module cannot read one of its parameters (a destination
// that is no address) is taken out again, logged and listed for the
// operator by its id, kind and parameter; the others stay.
TEST_F(config_startup, a_link_with_a_parameter_its_module_cannot_read_is_left_out_and_named) {
  data().add_links_group(L"links/ipwire.lci");
  data().add_link(L"links/ipwire.lci", {L"GOOD", L"", L"dst:127.0.0.1;"});
  data().add_link(L"links/ipwire.lci", {L"BAD", L"", L"dst:999.1.1.1;"});
  fake_wirehub hub;
  // operator[] creates GOOD with empty fields, so get_link finds it and its parameters read.
  hub.links[L"GOOD"];
  hub.links[L"BAD"].unreadable = L"dst:999.1.1.1";
  // A refused link does not fail the start-up: the walk still returns true and removes only BAD.
  EXPECT_TRUE(m_config->initialize_io(&hub)); // the rest starts
  EXPECT_THAT(hub.removed, ElementsAre(L"BAD"));
  const std::vector<s_refused_link> refused = m_config->get_refused_links();
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].id + L" " + refused[0].kind + L" " + refused[0].param, L"BAD LAN dst:999.1.1.1");
  const auto errors = log_lines("|-ERROR-|");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Link 'BAD' (LAN) is not used: its parameter 'dst:999.1.1.1' cannot be read"),
            std::string::npos)
      << errors[0];
  // BAD's count back at 1 shows that each reference get_link took was released, the removed link's
  // included.
  EXPECT_EQ(hub.links[L"BAD"].ref_count(), 1) << "every link looked at was released";
  // A second start-up lists anew.
  hub.links[L"BAD"].unreadable.clear();
  EXPECT_TRUE(m_config->initialize_io(&hub));
  EXPECT_TRUE(m_config->get_refused_links().empty());
}

// Two transceivers configured at one address: the later link that would
// receive what an earlier one already does is taken out, logged and listed
// with the devices of both; links receiving elsewhere, or nothing of their
// own, stay.
TEST_F(config_startup, a_link_receiving_what_another_already_does_is_left_out_and_named) {
  data().add_links_group(L"links/ipwire.lci");
  // LAN1, LAN2 and LAN4 share one receive key, LAN3 differs by port, and SEND1 and SEND2 have
  // none.
  const wchar_t* const ids[] = {L"LAN1", L"LAN2", L"LAN3", L"SEND1", L"SEND2", L"LAN4"};
  for (const wchar_t* id : ids)
    data().add_link(L"links/ipwire.lci", {id, L"", L""});
  data().add_device_group(L"devices/pingnode.dev");
  // std::pair{...} fixes the element type, so the braced list deduces as an initializer_list of
  // pairs of wide strings; each device names one link.
  for (const auto& [id, link] : {std::pair{L"KTRB1", L"LAN1"}, {L"KTRB2", L"LAN2"}, {L"KTRB3", L"LAN4"}}) {
    s_device_entry entry = device(id);
    entry.node.children.push_back({L"link", {{L"id", link}}, {}});
    data().add_device(L"devices/pingnode.dev", entry);
  }
  fake_wirehub hub;
  hub.links[L"LAN1"].receives = L"192.168.250.12 on port 40501";
  hub.links[L"LAN2"].receives = L"192.168.250.12 on port 40501";
  hub.links[L"LAN3"].receives = L"192.168.250.12 on port 40502";
  hub.links[L"SEND1"];
  hub.links[L"SEND2"];
  hub.links[L"LAN4"].receives = L"192.168.250.12 on port 40501";
  EXPECT_TRUE(m_config->initialize_io(&hub));
  // Only the later links with LAN1's key go: LAN1 keeps the key as the first, and LAN3, SEND1 and
  // SEND2 stay.
  EXPECT_THAT(hub.removed, ElementsAre(L"LAN2", L"LAN4"));
  std::vector<std::string> doubled;
  // Each entry names the removed link and its first device, the link that holds the key and its
  // first device, and the key itself; LAN4 is charged to LAN1 as well.
  for (const s_doubled_link& d : m_config->get_doubled_links()) {
    std::wstring line = d.id + L" (" + (d.users.empty() ? L"" : d.users[0]) + L") by " + d.taken_by + L" (" +
                        (d.taker_users.empty() ? L"" : d.taker_users[0]) + L"): " + d.receives;
    doubled.push_back(s_platform::to_utf8(line));
  }
  EXPECT_THAT(doubled, ElementsAre("LAN2 (KTRB2) by LAN1 (KTRB1): 192.168.250.12 on port 40501",
                                   "LAN4 (KTRB3) by LAN1 (KTRB1): 192.168.250.12 on port 40501"));
  const auto errors = log_lines("|-ERROR-|");
  // One error per removed link; the first is matched by its text.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find(
                "Link 'LAN2' is not used: link 'LAN1' already receives from 192.168.250.12 on port 40501"),
            std::string::npos)
      << errors[0];
  // A second start-up lists anew.
  hub.links[L"LAN2"].receives.clear();
  hub.links[L"LAN4"].receives.clear();
  EXPECT_TRUE(m_config->initialize_io(&hub));
  EXPECT_TRUE(m_config->get_doubled_links().empty());
}

TEST_F(config_startup, devices_are_created_group_by_group) {
  data().add_device_group(L"devices/pingnode.dev");
  // D1 carries x='first', which shows at the end of its record.
  data().add_device(L"devices/pingnode.dev", device(L"D1", L"first"));
  data().add_device(L"devices/pingnode.dev", device(L"D2"));
  data().add_device_group(L"devices/broken.dev");
  data().add_device(L"devices/broken.dev", device(L"D3"));
  // An empty module path is refused and never loaded; its device D4 is listed under an empty
  // module name.
  data().add_device_group(L""); // refused: no module
  data().add_device(L"", device(L"D4"));
  // A link module named in a device group is refused the same way, without a load.
  data().add_device_group(L"links/ipwire.lci"); // refused: not a device module
  data().add_device(L"links/ipwire.lci", device(L"D5"));
  data().add_device_group(L"devices/nmea.dev");
  data().add_device(L"devices/nmea.dev", device(L"D6"));
  // D1 again, now in another group: it is not created there and is listed with repeated_id set,
  // printed as "twice".
  data().add_device(L"devices/nmea.dev", device(L"D1")); // the sounder's id
  fake_unitmaster units;
  units.refuse = under(L"devices/broken.dev");
  EXPECT_TRUE(m_config->initialize_devices(&units));
  EXPECT_THAT(units.loaded, ElementsAre(under(L"devices/pingnode.dev"), under(L"devices/broken.dev"),
                                        under(L"devices/nmea.dev")));
  EXPECT_THAT(units.created, ElementsAre(under(L"devices/pingnode.dev|D1|first"),
                                         under(L"devices/pingnode.dev|D2|"), under(L"devices/nmea.dev|D6|")));
  // What was left out, for the operator to be told.
  std::vector<std::string> absent;
  for (const s_absent_devices& a : m_config->get_absent_devices()) {
    std::string line = s_platform::to_utf8(a.module) + (a.repeated_id ? " twice:" : ":");
    for (const std::wstring& id : a.devices)
      line += " " + s_platform::to_utf8(id);
    absent.push_back(line);
  }
  EXPECT_THAT(absent, ElementsAre("devices/broken.dev: D3", ": D4", "links/ipwire.lci: D5",
                                  "devices/nmea.dev twice: D1"));
  // Two paths refused, three groups not loaded, one id given twice.
  EXPECT_EQ(log_lines("|-ERROR-|").size(), 6u);
}

TEST_F(config_startup, a_throwing_device_factory_fails_start_up) {
  data().add_device_group(L"devices/pingnode.dev");
  data().add_device(L"devices/pingnode.dev", device(L"D1"));
  data().add_device(L"devices/pingnode.dev", device(L"BAD"));
  data().add_device(L"devices/pingnode.dev", device(L"D3"));
  fake_unitmaster units;
  units.throws = L"BAD";
  // The factory throws on BAD. D1 was created before it and D3 never is; the walk returns false
  // and logs one fatal line carrying the exception's message.
  EXPECT_FALSE(m_config->initialize_devices(&units));
  EXPECT_EQ(units.created.size(), 1u);
  const auto fatal = log_lines("|!FATAL!|");
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0].find("Cannot create device"), std::string::npos);
}

TEST_F(config_startup, walks_go_through_the_overridable_callbacks) {
  // The configuration utility replaces the per-entry callbacks and sees the
  // module path as written in the file.
  struct s_tuner_like : s_config {
    using s_config::s_config;
    std::vector<std::wstring> seen;
    // Overriding on_device and on_link replaces the default work for each entry, so nothing
    // reaches the fakes' create_device or add_link.
    void on_device(const s_device_entry& e, s_devices::i_unitmaster*, const wchar_t* module) override {
      seen.push_back(std::wstring(module) + L"|" + e.id);
    }
    void on_link(const s_link_entry& e, s_io::i_link_enumerator* en, s_io::i_wirehub*) override {
      // The enumerator passed in is the one the hub handed out, so its name "LAN" appears in the
      // record.
      seen.push_back(std::wstring(en->get_name()) + L"|" + e.id);
    }
  };
  auto* config = new s_tuner_like(base().c_str());
  config->data().add_device_group(L"devices\\nmea.dev");
  config->data().add_device(L"devices\\nmea.dev", device(L"N1"));
  config->data().add_links_group(L"links/ipwire.lci");
  config->data().add_link(L"links/ipwire.lci", {L"L1", L"", L""});
  fake_unitmaster units;
  fake_wirehub hub;
  EXPECT_TRUE(config->initialize_devices(&units));
  EXPECT_TRUE(config->initialize_io(&hub));
  // The device path keeps its backslash because the override gets the path as written, not the one
  // resolved under the base. Devices come first because initialize_devices runs first.
  EXPECT_THAT(config->seen, ElementsAre(L"devices\\nmea.dev|N1", L"LAN|L1"));
  EXPECT_TRUE(units.created.empty() && hub.added.empty());
  config->release();
}

TEST_F(config_startup, language_theme_and_screen) {
  data().language_module = L"language\\english.lng";
  data().theme_module = L"themes/carbon.thm";
  data().fullscreen = false;
  testing::StrictMock<fake_languages> languages;
  testing::StrictMock<fake_themes> themes;
  // The backslash is resolved to a forward slash under the base, and the loader's false is passed
  // back as the walk's result.
  EXPECT_CALL(languages, load(testing::StrEq(under(L"language/english.lng"))))
      .WillOnce(testing::Return(false));
  EXPECT_CALL(themes, load_theme(testing::StrEq(under(L"themes/carbon.thm"))))
      .WillOnce(testing::Return(true));
  EXPECT_FALSE(m_config->initialize_languages(&languages));
  EXPECT_TRUE(m_config->initialize_theme(&themes));

  // Paths that leave their folder never reach the loaders.
  data().language_module = L"/usr/lib/evil.lng";
  data().theme_module = L"";
  EXPECT_FALSE(m_config->initialize_languages(&languages));
  EXPECT_FALSE(m_config->initialize_theme(&themes));
  EXPECT_EQ(log_lines("|-ERROR-|").size(), 2u);

  testing::StrictMock<fake_window> window;
  // fullscreen set to false reaches the window as the first argument, and the second is expected
  // to be true here.
  EXPECT_CALL(window, set_screen_mode(false, true)).WillOnce(testing::Return(1));
  EXPECT_TRUE(m_config->apply_screen(&window));
  // With no window there is nothing to apply, and the call still succeeds.
  EXPECT_TRUE(m_config->apply_screen(nullptr));
}

TEST_F(config_startup, profile_reference_is_kept_until_destruction) {
  auto* profile = new s_test::s_null_profile;
  // The new profile holds one reference; initialise_profile takes a second, which the
  // configuration keeps until it is destroyed.
  EXPECT_TRUE(m_config->initialise_profile(profile));
  EXPECT_EQ(profile->ref_count(), 2);
  m_config->release();
  // Clearing m_config keeps TearDown from releasing it again.
  m_config = nullptr;
  EXPECT_EQ(profile->ref_count(), 1);
  profile->release();
}
