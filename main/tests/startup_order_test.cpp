// The controller's start-up and shutdown on services that write a journal:
// the order of every step, the stop at the first failing one (seen in the
// logged OK lines too), and the order in which what was made is released.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "main/tests/journal_services.h"
#include "shared/i_device.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using s_test::s_journal;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// One step of a full start-up: its journal entry, the line logged before it
// and the line logged once it succeeded.
struct s_step {
  // The journal entry the fake services write for this step; both tests compare these in order
  // against the whole journal.
  std::string entry;
  std::string before;
  // Empty when no OK line is logged right after this step; create_double_buffer's OK line, for
  // example, comes only after try_use_fbo 0, so it sits on that later step.
  std::string ok;
  // Only steps marked true are made to fail, once each, by the failure test; the others are never
  // set in journal.failing.
  bool can_fail;
};

// Order matters: the full test compares element by element, and the failure test uses indices both
// for the expected prefix and for which factories ran.
const std::vector<s_step> full_start_up = {
    {"create_configuration", "Begin create App configuration", "create_configuration ... OK", true},
    {"load_configuration configuration.xml", "", "load_configuration ... OK", true},
    {"create_double_buffer", "", "", true},
    {"get_try_fbo", "", "", false},
    {"try_use_fbo 0", "", "create_double_buffer ... OK", false},
    {"create_storage", "", "s_proto::s_storage_packets ... OK", true},
    {"create_profile_object", "", "create_profile_object ... OK", true},
    {"initialise_profile", "", "initialise_profile... OK", true},
    {"create_lexhub", "", "create_lexhub... OK", true},
    {"initialize_languages", "", "initialize_languages... OK", true},
    {"get_change_syscolors", "", "", false},
    {"create_theme_mgr 1", "", "create_theme_mgr... OK", true},
    {"initialize_theme", "", "", true},
    {"create_unitmaster", "Start initialization modules App", "", true},
    {"initialize_devices", "", "initialize_devices... OK", true},
    {"create_wirehub", "", "", true},
    {"initialize_io", "", "initialize_io... OK", true},
    {"bind_links", "", "links binded", false},
    {"enum_devices * 0", "", "", false},
    {"D1 set_storage", "", "", false},
    {"D2 set_storage", "", "", false},
};
// Where init_modules begins.
const size_t first_module_step =
    size_t(std::find_if(full_start_up.begin(), full_start_up.end(),
                        [](const s_step& s) { return s.entry == "create_unitmaster"; }) -
           full_start_up.begin());

// What the factories make, by their journal entries, and the order they go.
const std::vector<std::pair<std::string, std::string>> release_order = {
    {"create_lexhub", "~lexhub"},          {"create_unitmaster", "~unitmaster"},
    {"create_wirehub", "~wirehub"},        {"create_theme_mgr 1", "~theme_mgr"},
    {"create_profile_object", "~profile"}, {"create_storage", "~storage"},
    {"create_double_buffer", "~surface"},  {"create_configuration", "~configuration"},
};

// The destructions expected once the steps before `end` have run.
std::vector<std::string> released_after(size_t end) {
  std::vector<std::string> out;
  // Walks release_order rather than full_start_up so the result keeps the release order; a pair is
  // kept only when its factory entry lies among the first end steps.
  for (const auto& [made_by, destroyed] : release_order) {
    // Example: end 5 (create_storage failing) searches steps 0 to 4, so only ~surface and
    // ~configuration are expected; the failed factory made nothing to release.
    const auto made = std::find_if(full_start_up.begin(), full_start_up.begin() + end,
                                   [&made_by = made_by](const s_step& s) { return s.entry == made_by; });
    // find_if returns the range end when nothing matched, so passing this test means the factory
    // ran.
    if (made != full_start_up.begin() + end)
      out.push_back(destroyed);
  }
  return out;
}

// gtest builds a fresh fixture for each test, so m_journal starts empty and both flags start
// false.
class startup_order : public testing::Test {
protected:
  // The journal from here on.
  std::vector<std::string> since(size_t from) const {
    // from must not exceed the journal size; callers record the size first, then read only what
    // was written after it.
    return {m_journal.entries.begin() + long(from), m_journal.entries.end()};
  }
  // Runs start-up as the application does: init_modules only after init.
  void start(i_main* main) {
    // The third argument is the program's side of the system colour permission, varied by the
    // colours test.
    m_init = main->init(L"/opt/kvr/", L"configuration.xml", true);
    // Skipping init_modules after a failed init matches the short-circuit init && init_modules()
    // in the failure test.
    if (m_init)
      m_modules = main->init_modules();
  }

  s_journal m_journal;
  // Both stay false when start is never called; m_modules also stays false when init fails.
  bool m_init = false;
  bool m_modules = false;
};

} // namespace

TEST_F(startup_order, full_start_up_and_shutdown) {
  s_test::s_log_capture log;
  // Teardown goes through release() rather than delete, and release's journal entries are part of
  // what is checked.
  auto* main = new s_main(m_journal.services());
  start(main);
  EXPECT_TRUE(m_init);
  EXPECT_TRUE(m_modules);
  std::vector<std::string> entries, lines;
  // Expected output: every step's entry, plus its before and ok lines in that order when not
  // empty; create_unitmaster, for example, adds only 'Start initialization modules App'.
  for (const s_step& step : full_start_up) {
    entries.push_back(step.entry);
    for (const std::string* line : {&step.before, &step.ok})
      if (!line->empty())
        lines.push_back(*line);
  }
  EXPECT_THAT(m_journal.entries, ElementsAreArray(entries));
  EXPECT_THAT(log.messages(), ElementsAreArray(lines));

  // Recorded so that only the entries written by release are compared.
  const size_t before_release = m_journal.entries.size();
  main->release();
  // With every step run, all eight destructions are expected, ~lexhub first and ~configuration
  // last.
  EXPECT_THAT(since(before_release), ElementsAreArray(released_after(full_start_up.size())));
}

TEST_F(startup_order, start_up_stops_at_the_first_failing_step) {
  // Each failable step fails in its own journal and controller, so runs share no state.
  for (size_t failing = 0; failing < full_start_up.size(); ++failing) {
    if (!full_start_up[failing].can_fail)
      continue;
    const std::string& step = full_start_up[failing].entry;
    // Adds the failing step's entry to any failure message inside this iteration.
    SCOPED_TRACE(step);
    s_test::s_log_capture log;
    s_journal journal;
    journal.failing = {step};
    auto* main = new s_main(journal.services());
    const bool init = main->init(L"/opt/kvr/", L"configuration.xml", true);
    const bool modules = init && main->init_modules();
    // init succeeds only when the failure lies in init_modules, at or past create_unitmaster
    // (index 13); failing initialize_devices (index 14) gives init true and modules false.
    EXPECT_EQ(init, failing >= first_module_step);
    EXPECT_FALSE(modules);

    std::vector<std::string> entries, lines;
    // The failing step is journaled and its before line logged, but not its OK line; no later step
    // runs. Failing load_configuration expects two entries and the lines 'Begin create App
    // configuration' and 'create_configuration ... OK'.
    for (size_t i = 0; i <= failing; ++i) {
      entries.push_back(full_start_up[i].entry);
      if (!full_start_up[i].before.empty())
        lines.push_back(full_start_up[i].before);
      if (i < failing && !full_start_up[i].ok.empty())
        lines.push_back(full_start_up[i].ok);
    }
    EXPECT_THAT(journal.entries, ElementsAreArray(entries));
    EXPECT_THAT(log.messages(), ElementsAreArray(lines));

    // What was made so far stays until the release, which lets it go in order.
    const size_t before_release = journal.entries.size();
    main->release();
    EXPECT_THAT(
        std::vector<std::string>(journal.entries.begin() + long(before_release), journal.entries.end()),
        ElementsAreArray(released_after(failing)));
  }
}

// Four cases cover both flags; only allow and configured together should give create_theme_mgr 1.
TEST_F(startup_order, system_colours_change_only_when_the_program_and_the_file_both_allow_it) {
  struct s_case {
    bool allow;
    bool configured;
    const char* theme_step;
  };
  for (const s_case& c :
       {s_case{true, true, "create_theme_mgr 1"}, s_case{true, false, "create_theme_mgr 0"},
        s_case{false, true, "create_theme_mgr 0"}, s_case{false, false, "create_theme_mgr 0"}}) {
    s_journal journal;
    journal.change_syscolors = c.configured;
    // With try_fbo true the FBO step is expected to journal try_use_fbo 1, not the 0 of the
    // default run.
    journal.try_fbo = true;
    auto* main = new s_main(journal.services());
    EXPECT_TRUE(main->init(L"/opt/kvr/", L"configuration.xml", c.allow));
    // Contains checks presence only; the order is covered by the full start-up test.
    EXPECT_THAT(journal.entries, testing::Contains(c.theme_step));
    EXPECT_THAT(journal.entries, testing::Contains("try_use_fbo 1"));
    main->release();
  }
}

TEST_F(startup_order, getters_hand_out_a_reference_or_null) {
  auto* main = new s_main(m_journal.services());
  // Before start-up nothing exists and nothing is walked.
  EXPECT_EQ(main->get_config(), nullptr);
  EXPECT_EQ(main->get_renderer(), nullptr);
  EXPECT_EQ(main->get_storage(), nullptr);
  EXPECT_EQ(main->get_profile(), nullptr);
  EXPECT_EQ(main->get_lang_controller(), nullptr);
  EXPECT_EQ(main->get_language(), nullptr);
  EXPECT_EQ(main->get_theme_mgr(), nullptr);
  EXPECT_EQ(main->get_unitmaster(), nullptr);
  // Before start-up these calls return false or null, and none may reach a service: the journal
  // must stay empty, tick included.
  EXPECT_FALSE(main->apply_screen(nullptr));
  EXPECT_FALSE(main->init_renderer(nullptr));
  main->tick(1000);
  EXPECT_TRUE(m_journal.entries.empty());

  start(main);
  ASSERT_TRUE(m_modules);
  // Checks the getter returned the object the fakes made, reads its count and drops the getter's
  // reference; 2 expects the getter to have added one reference on top of the one already held.
  const auto handed_out = [](i_ref* got, i_ref* held) {
    EXPECT_EQ(got, held);
    // A null result counts as 0, which fails the expected 2 without dereferencing null.
    const int32_t count = got ? got->ref_count() : 0;
    if (got)
      got->release();
    return count;
  };
  EXPECT_EQ(handed_out(main->get_config(), m_journal.config), 2);
  EXPECT_EQ(handed_out(main->get_renderer(), m_journal.surface), 2);
  EXPECT_EQ(handed_out(main->get_storage(), m_journal.storage), 2);
  EXPECT_EQ(handed_out(main->get_profile(), m_journal.profile), 2);
  EXPECT_EQ(handed_out(main->get_lang_controller(), m_journal.languages), 2);
  EXPECT_EQ(handed_out(main->get_theme_mgr(), m_journal.themes), 2);
  EXPECT_EQ(handed_out(main->get_unitmaster(), m_journal.units), 2);
  // The language comes from the language controller, with its reference.
  auto* languages = static_cast<s_test::s_journal_fakes::s_languages*>(m_journal.languages);
  // The language is reached through the fake controller's language(), not from the journal
  // directly.
  EXPECT_EQ(handed_out(main->get_language(), languages->language()), 2);
  main->release();
}

TEST_F(startup_order, tick_screen_and_walks_reach_the_services) {
  auto* main = new s_main(m_journal.services());
  start(main);
  ASSERT_TRUE(m_modules);
  const size_t from = m_journal.entries.size();

  // Each tick is expected to walk all devices with mode 1 and pass the elapsed milliseconds to D1
  // then D2, as the journal check below spells out.
  main->tick(1000);
  main->tick(250);
  i_window* no_window = nullptr;
  // After start-up a null window is accepted and journaled as 'apply_screen null'; before start-up
  // the same call returned false.
  EXPECT_TRUE(main->apply_screen(no_window));

  // The application's own walk, of one type, in its own mode.
  struct s_seen final : s_devices::i_device_enum {
    std::vector<std::string> ids;
    // Records type|id|mode for each device the walk reports.
    void on_device(const wchar_t* type, const wchar_t* id, s_devices::i_device*, int mode) override {
      ids.push_back(s_platform::to_utf8(type) + "|" + s_platform::to_utf8(id) + "|" + std::to_string(mode));
    }
  } seen;
  // Mode 7 and the type filter must reach the callback unchanged.
  main->enum_devices(L"FAKE", &seen, 7);
  EXPECT_THAT(seen.ids, ElementsAre("FAKE|D1|7", "FAKE|D2|7"));

  EXPECT_THAT(since(from),
              ElementsAre("enum_devices * 1", "D1 tick 1000", "D2 tick 1000", "enum_devices * 1",
                          "D1 tick 250", "D2 tick 250", "apply_screen null", "enum_devices FAKE 7"));

  // Modes other than 0 and 1 leave a device alone.
  const size_t walked = m_journal.entries.size();
  auto* units = static_cast<s_test::s_journal_fakes::s_units*>(m_journal.units);
  // Calls the unit master's walk directly with main as the callback and mode 2; only the walk's
  // own entry may appear.
  units->enum_devices(nullptr, main, 2);
  EXPECT_THAT(since(walked), ElementsAre("enum_devices * 2"));
  main->release();
}

TEST_F(startup_order, a_device_still_held_is_reported_after_everything_else_is_released) {
  // Devices are kept alive past release, which is expected to throw.
  m_journal.leak_devices = true;
  auto* main = new s_main(m_journal.services());
  start(main);
  ASSERT_TRUE(m_modules);
  const size_t before_release = m_journal.entries.size();
  // The throw must come only after every object is released: the journal below still shows all
  // destructions in the normal order.
  EXPECT_THROW(main->release(), s_devices::s_unitmaster_exeption);
  EXPECT_THAT(since(before_release), ElementsAreArray(released_after(full_start_up.size())));
}

TEST_F(startup_order, init_modules_without_a_configuration_fails) {
  // The application stops after a failed init; a call all the same fails
  // instead of reaching for the missing configuration.
  m_journal.failing = {"create_configuration"};
  auto* main = new s_main(m_journal.services());
  EXPECT_FALSE(main->init(L"/opt/kvr/", L"configuration.xml", true));
  EXPECT_FALSE(main->init_modules());
  // Only create_configuration is journaled; the init_modules call writes nothing.
  EXPECT_THAT(m_journal.entries, ElementsAre("create_configuration"));
  main->release();
}
