/*
 * Exercises the link controller from create_wirehub against the fake modules built from
 * fake_link_module.cpp, each test capturing the process log and asserting how often given lines or
 * fragments appear. Module tests check that a path is loaded and initialised once, and that
 * refused modules are unloaded and report their reason. Link tests check adding, finding and
 * removing by exact id. Leak tests release the controller while the test still holds a reference
 * and then check, through dlopen, that the module stays mapped so the held object can still be
 * released.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/utf16.h"
#include "shared/i_link.h"
#include "shared/i_link_enumerator.h"
#include "shared/s_variant.h"
#include "tests/support/log_capture.h"
#include "wirehub/wirehub.h"

using namespace s_core;
using namespace s_core::s_io;
using s_test::s_log_capture;

namespace {

// For example "wh_fake_full" gives L"links/test/wh_fake_full.lci", the relative form that
// load_module is given.
std::wstring fake(const char* name) {
  return L"links/test/" + s_platform::from_utf8(name) + L".lci";
}

// Whether the loader still has the module mapped.
bool mapped(const char* name) {
  const std::string file = std::string(KVR_BIN_DIR) + "/links/test/" + name + ".lci";
  // RTLD_NOLOAD returns a handle only if the library is already mapped and never loads it; closing
  // it at once drops the reference this check took.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle)
    ::dlclose(handle);
  return handle != nullptr;
}

s_link_entry entry(const wchar_t* id, const wchar_t* port) {
  // Every entry enables listening; the tests vary only the id and port.
  return s_link_entry{id, port, L"enable_listen:1;"};
}

} // namespace

TEST(wirehub_modules, a_module_is_loaded_once_serves_its_enumerator_and_is_unloaded) {
  s_log_capture log;
  i_wirehub* hub = create_wirehub();
  ASSERT_NE(hub, nullptr);
  const std::wstring path = fake("wh_fake_full");
  ASSERT_TRUE(hub->load_module(path.c_str())) << log.text();
  // A second load of the same path returns true, but the count below shows init_link ran once.
  EXPECT_TRUE(hub->load_module(path.c_str())); // kept, not initialised again
  EXPECT_EQ(log.count("fake init_link"), 1u);
  EXPECT_EQ(log.count_lines("| TRACE |\tLoaded library ("), 1u) << log.text();
  EXPECT_TRUE(hub->is_module_loaded(path.c_str()));
  // Only the case differs from the loaded path, and that is enough for it not to match.
  EXPECT_FALSE(hub->is_module_loaded(L"links/test/WH_FAKE_FULL.lci")); // paths are exact

  i_link_enumerator* e = hub->get_enumerator(path.c_str());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::wstring(e->get_name()), L"FAKE");
  // The enumerator from get_enumerator carries a reference of the test's; without this release,
  // the controller's release would report a leak, as the last test shows.
  e->release();

  s_variant value;
  // The value is preset to a different kind, so the string result can only have come from the
  // module.
  value.set_uchar(0);
  EXPECT_TRUE(hub->get_param(path.c_str(), L"interface", &value));
  EXPECT_EQ(value.kind, var_wstring);
  EXPECT_EQ(std::wstring(value.value.ws), L"fake interface");
  // The preset value of 7 must come back unchanged when the module was never loaded.
  value.set_uchar(7);
  EXPECT_FALSE(hub->get_param(L"links/test/never_loaded.lci", L"interface", &value));
  EXPECT_EQ(value.kind, var_uchar);
  EXPECT_EQ(value.value.uc, 7);

  EXPECT_TRUE(mapped("wh_fake_full"));
  hub->release();
  // Releasing the only reference to the controller destroys the enumerator, calls done_link and
  // unmaps the library.
  EXPECT_FALSE(mapped("wh_fake_full"));
  EXPECT_EQ(log.count("fake enumerator destroyed"), 1u);
  EXPECT_EQ(log.count("fake done_link"), 1u);
  EXPECT_EQ(log.count_lines("| TRACE |\tUnloaded library: '"), 1u);
  EXPECT_EQ(log.count("Leak"), 0u) << log.text();
}

TEST(wirehub_modules, refused_modules_are_unloaded_with_their_reason) {
  const struct {
    const char* name;
    const wchar_t* path;
    const char* line; // expected log line, null: none but the module's own
    bool initialised;
  } rows[] = {
      {"wh_fake_init_fails", nullptr, nullptr, true},
      {"wh_fake_no_enumerator", nullptr,
       "|-ERROR-|\tCannot find enum func: 'links/test/wh_fake_no_enumerator.lci'", true},
      {"wh_fake_null_enumerator", nullptr,
       "|!FATAL!|\tCannot create enum: 'links/test/wh_fake_null_enumerator.lci'", true},
      {"wh_fake_missing", nullptr, "|-ERROR-|\tCannot load library: 'links/test/wh_fake_missing.lci'", false},
      {"x", L"devices/pingnode.dev", "|-ERROR-|\tModule path refused: 'devices/pingnode.dev'", false},
      {"x", L"links/../../x.lci", "Module path refused: 'links/../../x.lci'", false},
  };
  for (const auto& r : rows) {
    s_log_capture log;
    // A null path row loads the named fake module. The two path rows have the name "x", so mapped
    // only checks that nothing by that name got loaded.
    const std::wstring path = r.path ? std::wstring(r.path) : fake(r.name);
    i_wirehub* hub = create_wirehub();
    EXPECT_FALSE(hub->load_module(path.c_str())) << r.name;
    EXPECT_FALSE(hub->is_module_loaded(path.c_str())) << r.name;
    EXPECT_FALSE(mapped(r.name)) << r.name;
    EXPECT_EQ(log.count("fake init_link"), r.initialised ? 1u : 0u) << r.name;
    // A module that was initialised is wound down before it goes.
    const bool init_succeeded = r.initialised && std::string(r.name) != "wh_fake_init_fails";
    EXPECT_EQ(log.count("fake done_link"), init_succeeded ? 1u : 0u) << r.name;
    if (r.line) {
      EXPECT_EQ(log.count_lines(r.line), 1u) << log.text();
    }
    EXPECT_EQ(hub->get_enumerator(path.c_str()), nullptr);
    // Whatever the cause, every refusal also logs this one FATAL line.
    EXPECT_EQ(log.count_lines("|!FATAL!|\tCannot find link library: '"), 1u) << log.text();
    hub->release();
  }
}

TEST(wirehub_links, links_are_added_found_and_removed_by_exact_id) {
  s_log_capture log;
  i_wirehub* hub = create_wirehub();
  const std::wstring path = fake("wh_fake_full");
  ASSERT_TRUE(hub->load_module(path.c_str()));
  i_link_enumerator* e = hub->get_enumerator(path.c_str());

  const s_link_entry first = entry(L"trx1", L"167815360");
  ASSERT_TRUE(hub->add_link(e, &first));
  const s_link_entry again = entry(L"trx1", L"0");
  // The duplicate id is refused before create_link is called, so no fake link is made or
  // destroyed.
  EXPECT_FALSE(hub->add_link(e, &again));
  EXPECT_EQ(log.count_lines("|-ERROR-|\tLink is yet present: 'trx1'"), 1u);
  EXPECT_EQ(log.count("fake link destroyed"), 0u); // refused before a link was made
  const s_link_entry other = entry(L"trx2", L"0");
  // A null enumerator is refused, and the test expects '0' in the log line rather than the id.
  EXPECT_FALSE(hub->add_link(nullptr, &other));
  EXPECT_EQ(log.count_lines("|!FATAL!|\tNull enumerator: '0'"), 1u) << log.text();
  EXPECT_FALSE(hub->has_link(L"trx2"));

  i_link* link = hub->get_link(L"trx1");
  ASSERT_NE(link, nullptr);
  // The hub keeps the first entry, port included, not the refused duplicate.
  EXPECT_EQ(*link->get_entry(), first); // the first one stays
  link->release();

  const size_t lines = log.lines().size();
  EXPECT_FALSE(hub->has_link(L"TRX1"));
  // has_link is a quiet query, while get_link below logs an error for an unknown id.
  EXPECT_EQ(log.lines().size(), lines); // asking is not an error
  EXPECT_EQ(hub->get_link(L"TRX1"), nullptr);
  EXPECT_EQ(log.lines().size(), lines + 1);
  EXPECT_EQ(log.count_lines("|-ERROR-|\tCannot find link by id: 'TRX1'"), 1u);

  hub->remove_link(L"nope");
  EXPECT_EQ(log.count_lines("|-ERROR-|\tLink is not present: 'nope'"), 1u);
  EXPECT_TRUE(hub->has_link(L"trx1"));
  hub->remove_link(L"trx1");
  EXPECT_EQ(log.count("fake link destroyed: trx1"), 1u);
  EXPECT_FALSE(hub->has_link(L"trx1"));

  // A link still in the hub when it is released is destroyed with it, as the count after release
  // shows.
  ASSERT_TRUE(hub->add_link(e, &other));
  e->release();
  hub->release();
  EXPECT_EQ(log.count("fake link destroyed: trx2"), 1u);
  EXPECT_EQ(log.count("Leak"), 0u) << log.text();
}

TEST(wirehub_leaks, a_link_still_held_keeps_its_module_loaded) {
  s_log_capture log;
  i_wirehub* hub = create_wirehub();
  const std::wstring path = fake("wh_fake_leaked_link");
  ASSERT_TRUE(hub->load_module(path.c_str()));
  i_link_enumerator* e = hub->get_enumerator(path.c_str());
  const s_link_entry trx = entry(L"trx1", L"0");
  ASSERT_TRUE(hub->add_link(e, &trx));
  e->release();
  i_link* held = hub->get_link(L"trx1");
  // The held link keeps its reference, so release reports the leak and keeps the library mapped
  // without calling done_link.
  hub->release();
  EXPECT_EQ(log.count_lines("|!FATAL!|\tLeak link: 'trx1', cnt ref: '1'"), 1u) << log.text();
  EXPECT_EQ(log.count("Library kept loaded: 'links/test/wh_fake_leaked_link.lci'"), 1u) << log.text();
  EXPECT_EQ(log.count("fake done_link"), 0u);
  EXPECT_EQ(log.count("Unloaded library"), 0u);
  EXPECT_TRUE(mapped("wh_fake_leaked_link"));
  // The link's code is still there when its holder lets it go at last.
  held->release();
  EXPECT_EQ(log.count("fake link destroyed: trx1"), 1u);
}

TEST(wirehub_leaks, an_enumerator_still_held_is_reported_and_its_module_kept) {
  s_log_capture log;
  i_wirehub* hub = create_wirehub();
  const std::wstring path = fake("wh_fake_leaked_enumerator");
  ASSERT_TRUE(hub->load_module(path.c_str()));
  i_link_enumerator* held = hub->get_enumerator(path.c_str());
  hub->release();
  // At release the enumerator is counted twice, once by the hub and once by the test.
  EXPECT_EQ(log.count("', cnt ref: '2'"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("|!FATAL!|\tLeak module: '"), 1u) << log.text();
  EXPECT_TRUE(mapped("wh_fake_leaked_enumerator"));
  // After the controller is gone, only the test's reference remains, and releasing it destroys the
  // enumerator through module code that is still mapped.
  EXPECT_EQ(held->ref_count(), 1);
  held->release();
  EXPECT_EQ(log.count("fake enumerator destroyed"), 1u);
}
