/*
 * Tests the configuration's file handling through s_config and the fixture's helpers, which write
 * and read files under base() and collect log lines. The cases cover node lookups and copies,
 * defaults, and a realistic file that is loaded, saved and loaded again. They also check how
 * attribute texts become flags, and repeated or empty groups along with the group operations of
 * s_config_data. Malformed input must fail with exactly one logged error, and a save that fails
 * must leave the old file as it was.
 */
#include <sys/stat.h>

#include "config/s_config.h"
#include "config/tests/config_fixture.h"
#include "tests/support/size_limit.h"

using namespace s_core;
using s_core::s_test::s_size_limit;
namespace fs = std::filesystem;

namespace {

// An object that is released at the end of the scope.
struct s_config_ptr {
  // create_configuration's result is cast to s_config to reach data() and the other members used
  // here; the destructor releases it.
  explicit s_config_ptr(const std::wstring& base)
      : p(static_cast<s_config*>(create_configuration(base.c_str()))) {}
  ~s_config_ptr() { p->release(); }
  s_config* operator->() const { return p; }
  s_config* p;
};

// Builds an s_config_node from a name, props and optional children for the expectations.
s_config_node node(const wchar_t* name, std::vector<s_config_prop> props,
                   std::vector<s_config_node> children = {}) {
  return s_config_node{name, std::move(props), std::move(children)};
}

using config_file = config_fixture;

} // namespace

// get_prop returns the first of two props named x and an empty text for a missing name; changing
// the copy's child leaves the original alone.
TEST(config_records, get_prop_takes_the_first_match_and_copies_are_deep) {
  s_device_entry entry{L"DEV1", node(L"device", {{L"id", L"DEV1"}, {L"x", L"1"}, {L"x", L"2"}},
                                     {node(L"link", {{L"id", L"LINK1"}})})};
  EXPECT_EQ(entry.node.get_prop(L"x"), L"1");
  EXPECT_EQ(entry.node.get_prop(L"missing"), L"");
  s_device_entry copy = entry;
  copy.node.children[0].props[0].value = L"LINK2";
  EXPECT_EQ(entry.node.children[0].get_prop(L"id"), L"LINK1");
}

TEST_F(config_file, defaults_before_loading) {
  s_config_ptr config(base());
  EXPECT_EQ(config->base_folder(), base());
  const s_config_data& d = config->data();
  // Before any load the three window and theme flags are on and try_fbo is off, the same as for a
  // file with no main or theme element.
  EXPECT_TRUE(d.fullscreen && d.fixedscreen && d.change_syscolors);
  EXPECT_FALSE(d.try_fbo);
  EXPECT_STREQ(config->get_userdata_path(), L"");
  EXPECT_TRUE(d.links_groups.empty() && d.device_groups.empty());
}

TEST_F(config_file, realistic_file_loads_and_survives_a_save) {
  put(file("configuration.xml"), fixture_text());
  s_config_ptr config(base());
  ASSERT_TRUE(config->load_configuration(L"configuration.xml"));
  const s_config_data& d = config->data();
  EXPECT_EQ(d.language_module, L"language\\english.lng");
  EXPECT_EQ(d.theme_module, L"themes\\carbon.thm");
  EXPECT_EQ(d.userdata_path, L"/srv/эхолот/данные \U0001F41F/");
  EXPECT_STREQ(config->get_userdata_path(), L"/srv/эхолот/данные \U0001F41F/");
  EXPECT_FALSE(config->get_change_syscolors());
  EXPECT_TRUE(config->get_try_fbo());
  EXPECT_FALSE(d.fullscreen);
  EXPECT_TRUE(d.fixedscreen);

  // Entries are id, port, param in order; LINK2 has an empty param.
  const std::vector<s_links_group> links = {
      {L"links/ipwire.lci",
       {{L"LINK1", L"40000", L"dst_ip:127.0.0.1;dst_port:40001;"}, {L"LINK2", L"40010", L""}}},
      {L"links/comwire.lci", {{L"GPS", L"3", L"baud:4800;parity:0;"}}}};
  EXPECT_EQ(d.links_groups, links);

  ASSERT_EQ(d.device_groups.size(), 2u);
  EXPECT_EQ(d.device_groups[0].module, L"devices/pingnode.dev");
  ASSERT_EQ(d.device_groups[0].devices.size(), 1u);
  const s_device_entry& sounder = d.device_groups[0].devices[0];
  EXPECT_EQ(sounder.id, L"DEV1");
  EXPECT_EQ(sounder.node.name, L"device");
  EXPECT_EQ(sounder.node.get_prop(L"id"), L"DEV1");
  ASSERT_EQ(sounder.node.children.size(), 6u); // text is not kept
  EXPECT_EQ(sounder.node.children[2].name, L"termosensor");
  EXPECT_EQ(sounder.node.children[2].get_prop(L"sha"), L"0.001128000");
  EXPECT_EQ(sounder.node.children[3].props.size(), 12u);
  EXPECT_EQ(sounder.node.children[5].get_prop(L"transducer_type"), L"");

  // A Cyrillic id and nested elements survive the load, the third child holding two attribute-less
  // elements.
  const s_device_entry& nmea = d.device_groups[1].devices.at(0);
  EXPECT_EQ(nmea.id, L"Навигация");
  const s_config_node& nmea_in = nmea.node.children.at(2);
  ASSERT_EQ(nmea_in.children.size(), 2u);
  EXPECT_EQ(nmea_in.children[0].get_prop(L"id"), L"Coordinates");
  EXPECT_EQ(nmea_in.children[0].children,
            (std::vector<s_config_node>{node(L"GPGGA", {}), node(L"GPRMC", {})}));

  // Saved and read again, the content is the same; the file is UTF-8 and indented.
  ASSERT_TRUE(config->save_configuration(L"saved.xml"));
  const std::string saved = get(file("saved.xml"));
  EXPECT_NE(saved.find("encoding=\"UTF-8\""), std::string::npos);
  EXPECT_NE(saved.find("<configuration>"), std::string::npos);
  EXPECT_NE(saved.find("\xD0\x9D\xD0\xB0\xD0\xB2"), std::string::npos); // "Нав" as UTF-8
  // The serializer's indentation shows as a newline and two spaces before main.
  EXPECT_NE(saved.find("\n  <main>"), std::string::npos);
  // Text content inside device elements is not kept, so it never reaches the saved file.
  EXPECT_EQ(saved.find("Text inside"), std::string::npos);
  s_config_ptr again(base());
  ASSERT_TRUE(again->load_configuration(L"saved.xml"));
  const s_config_data& a = again->data();
  EXPECT_EQ(a.language_module, d.language_module);
  EXPECT_EQ(a.userdata_path, d.userdata_path);
  EXPECT_EQ(a.theme_module, d.theme_module);
  EXPECT_EQ(std::tie(a.fullscreen, a.fixedscreen, a.try_fbo, a.change_syscolors),
            std::tie(d.fullscreen, d.fixedscreen, d.try_fbo, d.change_syscolors));
  EXPECT_EQ(a.links_groups, d.links_groups);
  // Attributes come back in the order they were read.
  EXPECT_EQ(a.device_groups, d.device_groups);
  // Nothing in the load, save and reload logged an error.
  EXPECT_TRUE(log_lines("|-ERROR-|").empty());
}

TEST_F(config_file, screen_and_theme_attribute_texts) {
  struct row {
    const char* inside; // content of the root
    bool fullscreen, fixedscreen, try_fbo, syscolors;
  };
  // Each row wraps its text in a root of any name, which the loader accepts. Example:
  // fullscreen='false' keeps true because only "0" turns it off, and an attribute-less settings
  // element turns change_syscolors off because only "1" turns it on.
  const row rows[] = {
      {"", true, true, false, true},
      {"<main><screen/></main><theme><settings/></theme>", true, true, false, false},
      {"<main><screen fullscreen='false' fixedscreen='no' try_fbo='true'/></main>", true, true, false, true},
      {"<main><screen fullscreen='0' fixedscreen='0' try_fbo='1'/></main>", false, false, true, true},
      {"<main><screen fullscreen=' 0' try_fbo='01'/></main>", true, true, false, true},
      {"<theme><settings change_syscolors='1'/></theme>", true, true, false, true},
      {"<theme><settings change_syscolors='true'/></theme>", true, true, false, false},
      // Elements count only where they belong.
      {"<screen fullscreen='0'/><main><settings change_syscolors='0'/></main>", true, true, false, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.inside);
    put(file("c.xml"), std::string("<anything>") + r.inside + "</anything>");
    s_config_ptr config(base());
    ASSERT_TRUE(config->load_configuration(L"c.xml"));
    const s_config_data& d = config->data();
    EXPECT_EQ(d.fullscreen, r.fullscreen);
    EXPECT_EQ(d.fixedscreen, r.fixedscreen);
    EXPECT_EQ(d.try_fbo, r.try_fbo);
    EXPECT_EQ(d.change_syscolors, r.syscolors);
  }
}

TEST_F(config_file, written_flags_and_elements) {
  s_config_ptr config(base());
  config->data().fullscreen = false;
  config->data().try_fbo = true;
  // umask 027 clears group write and all of others' bits, so a file created with the usual 0666
  // ends up 0640, owner read-write and group read; the old mask is restored before any assertion
  // can end the test.
  const mode_t umask = ::umask(027);
  const bool saved = config->save_configuration(L"c.xml");
  ::umask(umask);
  ASSERT_TRUE(saved);
  // A new file is made as the umask allows.
  EXPECT_EQ(fs::status(file("c.xml")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const std::string text = get(file("c.xml"));
  // Flags appear as "0" or "1", empty strings as empty attributes, and empty sections as
  // self-closing elements.
  for (const char* part :
       {"fullscreen=\"0\"", "fixedscreen=\"1\"", "try_fbo=\"1\"", "change_syscolors=\"1\"", "<sound/>",
        "<userdata path=\"\"/>", "<language module=\"\"/>", "<links/>", "<devices/>"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // main, theme, links, devices in that order
  const size_t main = text.find("<main>"), theme = text.find("<theme"), links = text.find("<links"),
               devices = text.find("<devices");
  EXPECT_TRUE(main < theme && theme < links && links < devices);
}

// Expected: links groups with an empty or missing module are dropped with their links, and a
// repeated module adds an empty group while its links join the first. Device groups keep an empty
// module and a device without an id, and skip device_x.
TEST_F(config_file, duplicate_and_empty_groups) {
  put(file("c.xml"), R"(<configuration><links>
      <links_group module=""><link id="DROPPED"/></links_group>
      <links_group><link id="DROPPED2"/></links_group>
      <links_group module="links/ipwire.lci"><link id="A"/></links_group>
      <links_group module="links/ipwire.lci"><link id="B"/><other id="C"/></links_group>
    </links><devices>
      <device_group module=""><device id="X"/></device_group>
      <device_group module="devices/time.dev"><device/><device_x id="Y"/></device_group>
      <device_group module="devices/time.dev"><device id="Z"/></device_group>
    </devices></configuration>)");
  // The first pass loads c.xml and saves it; the second loads the saved file and must find the
  // same content.
  for (const wchar_t* name : {L"c.xml", L"saved.xml"}) {
    SCOPED_TRACE(std::string(name, name + wcslen(name)));
    s_config_ptr config(base());
    ASSERT_TRUE(config->load_configuration(name));
    const s_config_data& d = config->data();
    ASSERT_EQ(d.links_groups.size(), 2u);
    EXPECT_EQ(d.links_groups[0].links, (std::vector<s_link_entry>{{L"A", L"", L""}, {L"B", L"", L""}}));
    EXPECT_TRUE(d.links_groups[1].links.empty());
    ASSERT_EQ(d.device_groups.size(), 3u);
    EXPECT_EQ(d.device_groups[0].module, L"");
    ASSERT_EQ(d.device_groups[0].devices.size(), 1u);
    ASSERT_EQ(d.device_groups[1].devices.size(), 2u);
    EXPECT_EQ(d.device_groups[1].devices[0].id, L"");
    EXPECT_EQ(d.device_groups[1].devices[0].node, (s_config_node{L"device", {}, {}}));
    EXPECT_EQ(d.device_groups[1].devices[1].id, L"Z");
    EXPECT_TRUE(d.device_groups[2].devices.empty());
    if (std::wstring(name) == L"c.xml") {
      ASSERT_TRUE(config->save_configuration(L"saved.xml"));
    }
  }
  EXPECT_EQ(get(file("saved.xml")).find("DROPPED"), std::string::npos);
}

TEST_F(config_file, data_operations_for_the_configuration_utility) {
  s_config_data d;
  EXPECT_FALSE(d.add_link(L"links/ipwire.lci", {L"L1", L"", L""}));
  d.add_links_group(L"links/ipwire.lci");
  d.add_links_group(L"links/ipwire.lci");
  EXPECT_TRUE(d.add_link(L"links/ipwire.lci", {L"L1", L"", L""}));
  EXPECT_EQ(d.find_links_group(L"links/ipwire.lci"), &d.links_groups[0]);
  EXPECT_EQ(d.links_groups[0].links.size(), 1u);
  d.add_device_group(L"devices/a.dev");
  d.add_device_group(L"devices/b.dev");
  d.add_device_group(L"devices/a.dev");
  EXPECT_TRUE(d.add_device(L"devices/a.dev", {L"D1", {}}));
  EXPECT_EQ(d.find_device_group(L"devices/a.dev")->devices.size(), 1u);
  EXPECT_TRUE(d.remove_device_group(L"devices/a.dev"));
  ASSERT_EQ(d.device_groups.size(), 2u);
  EXPECT_EQ(d.device_groups[0].module, L"devices/b.dev");
  EXPECT_TRUE(d.device_groups[1].devices.empty());
  EXPECT_FALSE(d.remove_device_group(L"devices/c.dev"));
  EXPECT_EQ(d.find_device_group(L"devices/c.dev"), nullptr);
  d.clear_device_groups();
  d.clear_links_groups();
  EXPECT_TRUE(d.device_groups.empty() && d.links_groups.empty());
}

TEST_F(config_file, bad_files_fail_with_one_error_line_and_stay_untouched) {
  // The device element sits at depth 0, so 80 nested n elements pass max_depth 64 and the devices
  // handler refuses the file.
  std::string deep = "<configuration><devices><device_group module='devices/x.dev'><device id='D'>";
  // Deeper than device settings may nest, though not deep enough for the
  // reader's own bound.
  for (int i = 0; i < 80; ++i)
    deep += "<n>";
  for (int i = 0; i < 80; ++i)
    deep += "</n>";
  deep += "</device></device_group></devices></configuration>";
  // Nine entity levels, each holding ten references to the one before: a0 is 10 characters, so a8
  // would expand to 10^9.
  std::string laughs = "<!DOCTYPE c [<!ENTITY a0 'xxxxxxxxxx'>";
  for (int i = 1; i < 9; ++i) {
    std::string v;
    for (int k = 0; k < 10; ++k)
      v += "&a" + std::to_string(i - 1) + ";";
    laughs += "<!ENTITY a" + std::to_string(i) + " '" + v + "'>";
  }
  laughs += "]><c><main><userdata path='&a8;'/></main></c>";
  put(file("secret.txt"), "secret");
  // If it were read, this DTD would give screen a default fullscreen of "0".
  put(file("defaults.dtd"), "<!ATTLIST screen fullscreen CDATA \"0\">");
  const std::string cases[] = {
      "",
      "not xml at all",
      "<configuration><main>",
      "<configuration><main></configuration>",
      "<configuration><main a='1' a='2'/></configuration>",
      "<?xml version='1.0'?>",
      // Neither an external entity nor an external DTD is ever fetched.
      "<!DOCTYPE c [<!ENTITY e SYSTEM '" + file("secret.txt").string() + "'>]><c><main>&e;</main></c>",
      "<!DOCTYPE configuration SYSTEM '" + file("defaults.dtd").string() +
          "'><configuration><main><screen/></main></configuration>",
      laughs,
      deep,
      std::string("<c>\0</c>", 8),
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text.substr(0, 80));
    put(file("configuration.xml"), text);
    restart_log();
    s_config_ptr config(base());
    // Every case fails with exactly one ERROR line naming the file, the file is left as written,
    // and no device group or userdata path reaches the data.
    EXPECT_FALSE(config->load_configuration(L"configuration.xml"));
    const auto errors = log_lines("|-ERROR-|");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Error parsing XML: '" + file("configuration.xml").string() + "'"),
              std::string::npos);
    EXPECT_EQ(get(file("configuration.xml")), text);
    EXPECT_TRUE(config->data().device_groups.empty());
    EXPECT_TRUE(config->data().userdata_path.empty());
  }
  // A missing file fails too, logs one error, and is not created by the attempt.
  restart_log();
  s_config_ptr config(base());
  EXPECT_FALSE(config->load_configuration(L"missing.xml"));
  EXPECT_EQ(log_lines("|-ERROR-|").size(), 1u);
  EXPECT_FALSE(fs::exists(file("missing.xml")));
}

TEST_F(config_file, failed_save_keeps_the_old_file) {
  put(file("configuration.xml"), fixture_text());
  const std::string old = get(file("configuration.xml"));
  s_config_ptr config(base());
  ASSERT_TRUE(config->load_configuration(L"configuration.xml"));
  {
    // The 1024-byte limit holds only inside this block; the saved configuration does not fit,
    // while the log file does.
    s_size_limit full_disk(1024); // the log file stays below it
    EXPECT_FALSE(config->save_configuration(L"configuration.xml"));
  }
  auto errors = log_lines("|-ERROR-|");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Error save XML: '"), std::string::npos);
  // The failed save leaves the earlier content in place.
  EXPECT_EQ(get(file("configuration.xml")), old);

  // A node without a name cannot be written: the DOM refuses it.
  config->data().device_groups[0].devices[0].node.children[0].name.clear();
  EXPECT_FALSE(config->save_configuration(L"configuration.xml"));
  errors = log_lines("|-ERROR-|");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[1].find("Error parsing xml: '"), std::string::npos);
  EXPECT_EQ(get(file("configuration.xml")), old);
  // Only configuration.xml is in the folder, so neither failed save leaves another file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), {}), 1);
}
