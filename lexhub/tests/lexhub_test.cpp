/*
 * Tests the language controller only through its interface: loading real and fake packs, refusing
 * paths, and when a pack's module stays mapped. Each case makes its own controller and reads the
 * outcome from captured log lines and module_mapped. The fake packs each lack an entry point or an
 * object, or behave fully.
 */
#include <gtest/gtest.h>

#include <string>

#include "lexhub/lexhub.h"
#include "platform/utf16.h"
#include "tests/support/log_capture.h"
#include "tests/support/module_mapped.h"

using namespace s_core;
using namespace s_core::s_resources;
using s_test::module_mapped;
using s_test::s_log_capture;

namespace {

// Turns a test pack's name into its relative path; for example, "lx_missing" gives
// language/test/lx_missing.lng.
std::wstring fake(const char* name) {
  return L"language/test/" + s_platform::from_utf8(name) + L".lng";
}

// The text is copied before release, since it lives in the pack's module. Releasing keeps the
// controller's reference the only one.
std::wstring text_of(i_lang_controller* hub, const char* key) {
  i_language* language = hub->get_language();
  if (!language)
    return L"(no language)";
  const std::wstring text = language->get_text(key);
  language->release();
  return text;
}

} // namespace

TEST(lexhub_load, a_pack_loads_answers_and_a_second_pack_replaces_it) {
  s_log_capture log;
  i_lang_controller* hub = create_lexhub();
  ASSERT_NE(hub, nullptr);
  // A fresh controller holds no pack, so this adds no reference.
  EXPECT_EQ(hub->get_language(), nullptr);

  // A backslash separator is accepted, and the log quotes the path as given.
  ASSERT_TRUE(hub->load(L"language\\english.lng")) << log.text();
  EXPECT_EQ(log.count_lines("| TRACE |\tLanguage 'language\\english.lng' is loaded succesfull"), 1u)
      << log.text();
  EXPECT_EQ(text_of(hub, "loc_gain"), L"Gain");
  EXPECT_TRUE(module_mapped("language/english.lng"));

  // The configuration hands over the program folder joined to the path.
  const std::wstring russian = s_platform::from_utf8(KVR_BIN_DIR) + L"/language/russian.lng";
  // load unloads first, so the English object and module go before the Russian one is mapped.
  ASSERT_TRUE(hub->load(russian.c_str())) << log.text();
  EXPECT_EQ(text_of(hub, "loc_gain"), L"Усиление");
  EXPECT_FALSE(module_mapped("language/english.lng"));
  EXPECT_TRUE(module_mapped("language/russian.lng"));

  // A failed load drops the pack held before.
  EXPECT_FALSE(hub->load(fake("lx_missing").c_str()));
  EXPECT_EQ(hub->get_language(), nullptr);
  EXPECT_FALSE(module_mapped("language/russian.lng"));

  ASSERT_TRUE(hub->load(L"language/english.lng"));
  // The last release ends the controller, whose unload closes the module. No Leak line shows its
  // reference was the only one.
  hub->release();
  EXPECT_FALSE(module_mapped("language/english.lng"));
  EXPECT_EQ(log.count("Leak"), 0u) << log.text();
}

TEST(lexhub_load, refused_packs_leave_nothing_loaded_and_say_why) {
  const struct {
    const wchar_t* path;
    const char* line; // the whole ERROR line's message
  } rows[] = {
      {L"language/test/lx_fake_no_title.lng", "Cannot find 'get_language_title'"},
      {L"language/test/lx_fake_no_factory.lng", "Cannot find 'create_language_object'"},
      {L"language/test/lx_missing.lng",
       "Cannot load language module: 'language/test/lx_missing.lng'; err - '2'"},
      // Only the program folder's language/ holds packs.
      {L"themes/english.lng", "Module path refused: 'themes/english.lng'"},
      {L"language/../devices/x.lng", "Module path refused: 'language/../devices/x.lng'"},
      {L"/usr/lib/x86_64-linux-gnu/libm.so.6", "Module path refused: '/usr/lib/x86_64-linux-gnu/libm.so.6'"},
      {L"english.lng", "Module path refused: 'english.lng'"},
      {L"", "Module path refused: ''"},
  };
  // A new capture and controller per row, so each count sees only that row's load.
  for (const auto& r : rows) {
    s_log_capture log;
    i_lang_controller* hub = create_lexhub();
    EXPECT_FALSE(hub->load(r.path));
    EXPECT_EQ(log.count_lines(std::string("|-ERROR-|\t") + r.line), 1u) << log.text();
    EXPECT_EQ(hub->get_language(), nullptr);
    const std::string relative = s_platform::to_utf8(r.path);
    // Only paths under language/test/ pass the path check, so only they could leave a module
    // mapped.
    if (relative.rfind("language/test/", 0) == 0) {
      EXPECT_FALSE(module_mapped(relative)) << relative;
    }
    hub->release();
  }
}

TEST(lexhub_load, a_pack_without_an_object_stays_loaded_until_the_controller_goes) {
  s_log_capture log;
  i_lang_controller* hub = create_lexhub();
  // The factory returns null after the module is opened, so the module stays open.
  EXPECT_FALSE(hub->load(fake("lx_fake_null_object").c_str()));
  EXPECT_EQ(log.count_lines("|-ERROR-|\tCannot create p_lang object"), 1u) << log.text();
  EXPECT_EQ(hub->get_language(), nullptr);
  EXPECT_TRUE(module_mapped("language/test/lx_fake_null_object.lng"));
  hub->release();
  EXPECT_FALSE(module_mapped("language/test/lx_fake_null_object.lng"));
}

TEST(lexhub_lifetime, the_object_goes_before_its_module_and_a_held_object_keeps_it) {
  {
    s_log_capture log;
    i_lang_controller* hub = create_lexhub();
    ASSERT_TRUE(hub->load(fake("lx_fake_full").c_str()));
    i_language* language = hub->get_language();
    ASSERT_NE(language, nullptr);
    // One reference is the controller's, and one was just added by get_language.
    EXPECT_EQ(language->ref_count(), 2);
    EXPECT_EQ(std::wstring(language->get_text("any")), L"fake text");
    language->release();
    // With the caller's reference gone, unload reads a count of 1, destroys the object and then
    // closes the module.
    hub->release();
    EXPECT_EQ(log.count("fake language destroyed"), 1u);
    EXPECT_FALSE(module_mapped("language/test/lx_fake_full.lng"));
  }
  {
    // A holder that outlives the controller would call into an unloaded
    // module: the controller reports it and leaves the module loaded.
    s_log_capture log;
    i_lang_controller* hub = create_lexhub();
    ASSERT_TRUE(hub->load(fake("lx_fake_leaked").c_str()));
    i_language* language = hub->get_language();
    hub->release();
    // unload read 2 before dropping its own reference, so it logs FATAL and keeps the module.
    EXPECT_EQ(log.count_lines("|!FATAL!|\tLeak language object, cnt ref: '2'"), 1u) << log.text();
    EXPECT_TRUE(module_mapped("language/test/lx_fake_leaked.lng"));
    // The object still answers because its code stays mapped.
    EXPECT_EQ(std::wstring(language->get_text("any")), L"fake text");
    language->release();
    EXPECT_EQ(log.count("fake language destroyed"), 1u);
  }
}
