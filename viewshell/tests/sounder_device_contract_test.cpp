// The manager against the real sounder device: every parameter it sends and
// every query it asks is one the device knows, with the value kind and size
// the device expects, and every parameter of the device's table is sent by
// the operator's actions (each the manager takes, from its own list) and,
// where the profile keeps it, by a profile. A mismatch would be silent in
// the product.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "devices/pingnode/s_sounder_device.h"
#include "devices/pingnode/sounder_param_table.h"
#include "platform/utf16.h"
#include "shared/s_variant.h"
#include "tests/support/log_capture.h"
#include "tests/support/panel_language.h"
#include "viewshell/core/notice_texts.h"
#include "viewshell/core/s_echosounder_mgr.h"
#include "viewshell/core/sounder_param_profile.h"
#include "viewshell/tests/fake_sound_player.h"
#include "viewshell/tests/fake_sounder.h"

using namespace s_core;
using namespace s_core::s_test;
using namespace s_core::s_sounder;

namespace {

s_device_entry sounder_entry(const wchar_t* id, const wchar_t* trawl_type) {
  return {id,
          {L"device",
           {{L"id", id}},
           {{L"config", {{L"sn", L"4711"}, {L"type", L"196"}}, {}},
            {L"lf_freq", {{L"freq", L"38000"}, {L"trawl_type", trawl_type}}, {}}}}};
}

// A parameter as the device was given it: its name, its value's kind and
// its size in bytes.
struct s_given {
  std::string name;
  uint32_t kind = 0, size = 0;
};

// The real device, with the parameters it was given noted.
class s_noting_device final : public s_devices::i_device {
public:
  s_noting_device(const wchar_t* id, const wchar_t* trawl_type) {
    const s_device_entry entry = sounder_entry(id, trawl_type);
    m_real->configure(&entry);
  }
  ~s_noting_device() override { m_real->release(); }

  std::vector<s_given> take_given() {
    std::lock_guard<std::mutex> lock(m_lock);
    return std::exchange(m_given, {});
  }

  void bind_links(s_io::i_wirehub* w) override { m_real->bind_links(w); }
  void set_storage(s_proto::i_storage_packets* s) override { m_real->set_storage(s); }
  void configure(const s_device_entry* e) override { m_real->configure(e); }
  bool set_param(const wchar_t* name, s_variant* value) override {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_given.push_back({s_platform::to_utf8(name ? name : L""), value ? uint32_t(value->kind) : 0u,
                         value ? value->size : 0u});
    }
    return m_real->set_param(name, value);
  }
  bool get_param(const wchar_t* name, s_variant* value) override { return m_real->get_param(name, value); }
  void set_callback(s_devices::i_callback_device_obj* c) override { m_real->set_callback(c); }
  void tick(unsigned ms) override { m_real->tick(ms); }
  void notify(const wchar_t* event, s_variant* value) override { m_real->notify(event, value); }
  void apply_config() override { m_real->apply_config(); }

private:
  s_devices::i_device* m_real = new s_devices::s_ktrb_network::s_sounder_device();
  std::mutex m_lock;
  std::vector<s_given> m_given;
};

using s_channels = const s_gui::s_id_trn_channel[4];

// The values an argument of an operator action is tried with: two of each
// kind, both sound for every action that takes the kind (every state has a
// 0 and a 1), and every channel of both transceivers.
template <class T> std::deque<T> tried_values(s_channels& channels) {
  if constexpr (std::is_same_v<T, const s_gui::i_id_trn_channel*>)
    return {&channels[0], &channels[1], &channels[2], &channels[3]};
  else if constexpr (std::is_enum_v<T>)
    return {T(0), T(1)};
  else if constexpr (std::is_same_v<T, bool>)
    return {false, true};
  else if constexpr (std::is_same_v<T, const wchar_t*>)
    return {L"alarm.wav"};
  else if constexpr (std::is_floating_point_v<T>)
    return {1450.0, 1500.0};
  else if constexpr (std::is_same_v<T, unsigned short> || std::is_same_v<T, int>)
    return {100, 250};
  else if constexpr (std::is_integral_v<T>)
    return {0, 1};
  else
    return {T{}};
}

// How many combinations of its arguments' tried values the event has.
template <class... A> size_t combination_count(tpl_s_delegate<A...>&, s_channels& channels) {
  return (tried_values<std::decay_t<A>>(channels).size() * ... * size_t(1));
}

// Fires the event with the n-th combination of its arguments' tried values.
template <class... A, size_t... I>
void fire_combination(tpl_s_delegate<A...>& event, s_channels& channels, size_t n,
                      std::index_sequence<I...>) {
  std::tuple<std::deque<std::decay_t<A>>...> values{tried_values<std::decay_t<A>>(channels)...};
  const size_t sizes[] = {std::get<I>(values).size()...};
  size_t index[sizeof...(A)];
  for (size_t k = 0; k < sizeof...(A); n /= sizes[k], ++k)
    index[k] = n % sizes[k];
  event.invoke(std::get<I>(values)[index[I]]...);
}

template <class... A> void fire_combination(tpl_s_delegate<A...>& event, s_channels& channels, size_t n) {
  fire_combination(event, channels, n, std::index_sequence_for<A...>{});
}

// Calls f with the k-th of the operator actions the manager takes.
template <class F> void with_action(size_t k, F&& f) {
  size_t i = 0;
  std::apply([&](auto... action) { ((i++ == k ? f(action) : void()), ...); },
             s_echosounder_mgr::operator_actions{});
}

inline constexpr size_t action_count = std::tuple_size_v<s_echosounder_mgr::operator_actions>;

// What the device declares it takes: the settings "cmd" sends, the
// connection switch (a bool), and each row of its parameter table with the
// row's kind, a block of exactly the row's size. Empty when `g` is one of
// them, else why not.
std::string not_taken(const s_given& g) {
  if (g.name == "cmd")
    return {};
  if (g.name == "set_can_connect")
    return g.kind == var_bool ? std::string() : g.name + " is no bool";
  for (const auto& row : s_devices::s_ktrb_network::sounder_param_table) {
    if (s_platform::to_utf8(row.name) != g.name)
      continue;
    if (g.kind != row.kind)
      return g.name + " of kind " + std::to_string(g.kind) + ", the device takes " + std::to_string(row.kind);
    if (row.kind == var_blob && g.size != row.size)
      return g.name + " of " + std::to_string(g.size) + " bytes, the device takes " +
             std::to_string(row.size);
    return {};
  }
  return g.name + " is no parameter of the device";
}

// The manager with a plain transceiver and a trawl one, each the real
// device. A line's action redraws the screen; an alarm's plays its sound.
struct s_contract_rig {
  s_contract_rig() {
    units.devices = {{L"KTRBn", L"KTRB1", plain}, {L"KTRBn", L"KTRB2", trawl}};
    mgr.init(
        &units, [] {}, std::make_unique<s_fake_sound_player>(sounds));
    mgr.connect_delegates(&b);
  }
  ~s_contract_rig() {
    mgr.disconnect_delegates(&b);
    mgr.done();
    plain->release();
    trawl->release();
  }
  // The names of the parameters both devices were given since the last
  // call; each one not as the device declares it fails the test.
  std::set<std::string> take_sent() {
    std::set<std::string> sent;
    for (const s_given& g : take_given()) {
      EXPECT_EQ(not_taken(g), "");
      sent.insert(g.name);
    }
    return sent;
  }
  std::vector<s_given> take_given() {
    std::vector<s_given> given = plain->take_given();
    for (s_given& g : trawl->take_given())
      given.push_back(std::move(g));
    return given;
  }

  s_noting_device* plain = new s_noting_device(L"KTRB1", L"0");
  s_noting_device* trawl = new s_noting_device(L"KTRB2", L"3");
  s_fake_unitmaster units;
  s_gui::s_gui_sounder_delegates b;
  s_profile_settings settings;
  s_device_journal sounds;
  s_echosounder_mgr mgr{L"/opt/kvr700/Bin/", &settings};
  const s_gui::s_id_trn_channel channels[4] = {{L"KTRB1", 0}, {L"KTRB1", 1}, {L"KTRB2", 0}, {L"KTRB2", 1}};
};

// The device answers false also for a value it already had, so only its
// refusals tell: each one is logged.
size_t refusals(const s_log_capture& log) {
  return log.count("Cannot find param") + log.count("Not right type");
}

// The table's rows whose names are missing from `sent`.
std::string missing_rows(const std::set<std::string>& sent, bool profile_only) {
  std::string missing;
  for (const auto& row : s_devices::s_ktrb_network::sounder_param_table) {
    const std::string name = s_platform::to_utf8(row.name);
    if ((!profile_only || param_profile(row.id).kept()) && !sent.count(name))
      missing += " " + name;
  }
  return missing;
}

} // namespace

TEST(sounder_device_contract, every_parameter_and_query_is_taken) {
  s_log_capture log;
  s_contract_rig rig;

  // The device's own record came through "config".
  const s_sounder_entry entry = rig.mgr.get_installed_sounder(1);
  EXPECT_EQ(entry.config.source_id, L"KTRB2");
  EXPECT_EQ(entry.config.serial_number, 4711u);
  EXPECT_EQ(entry.config.lf_frequency, 38000u);
  EXPECT_NE(entry.config.trawl_type, 0u);

  // Every action the manager takes, with every combination of values its
  // arguments are tried with.
  for (size_t k = 0; k < action_count; ++k)
    with_action(k, [&](auto action) {
      auto& event = rig.b.*decltype(action)::event;
      for (size_t n = 0; n < combination_count(event, rig.channels); ++n)
        fire_combination(event, rig.channels, n);
    });
  EXPECT_EQ(missing_rows(rig.take_sent(), false), "") << "parameters the operator's changes never send";

  rig.mgr.apply_profile(rig.settings);
  EXPECT_EQ(missing_rows(rig.take_sent(), true), "")
      << "parameters the profile keeps but a profile never sends";
  rig.mgr.set_local_control(true);
  rig.mgr.set_local_control(false);
  rig.b.s_ping_enable_dlgt.invoke(false);
  rig.take_sent();
  EXPECT_EQ(refusals(log), 0u) << log.text();
}

// Whatever the order of the operator's actions and their values, the
// devices are sent only parameters they take, each of its kind and size.
RC_GTEST_PROP(sounder_device_contract, any_sequence_of_actions_sends_only_what_the_device_takes, ()) {
  const auto steps = *rc::gen::container<std::vector<std::pair<size_t, size_t>>>(
      rc::gen::pair(rc::gen::inRange<size_t>(0, action_count), rc::gen::arbitrary<size_t>()));
  s_log_capture log;
  s_contract_rig rig;
  rig.take_given();
  for (const auto& step : steps)
    with_action(step.first, [&](auto action) {
      auto& event = rig.b.*decltype(action)::event;
      const size_t n = step.second % combination_count(event, rig.channels);
      RC_LOG() << "operator action " << step.first << ", values " << n << "\n";
      fire_combination(event, rig.channels, n);
      for (const s_given& g : rig.take_given()) {
        const std::string why = not_taken(g);
        if (!why.empty())
          RC_FAIL(why);
      }
    });
  if (refusals(log) != 0)
    RC_FAIL(log.text());
}

namespace {

// Numbers of a transceiver's element that the device could not take reach
// the display's start notice: the device answers them as the file has them,
// one a line, and the notice says each; a sound element says nothing.
TEST(sounder_device_contract, refused_numbers_reach_the_start_notice) {
  s_log_capture log;
  s_panel_language language;
  language.texts["loc_msg_number_refused"] = L"%s: %s read as 0.";
  struct s_case {
    const wchar_t* sn;
    const wchar_t* freq;
    const wchar_t* said;
  };
  const s_case cases[] = {
      {L"99999999999", L"4294967297",
       L"DEV1: config sn=\"99999999999\" read as 0.\nDEV1: lf_freq freq=\"4294967297\" read as 0."},
      {L"4711", L"38000", L""},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(s_platform::to_utf8(c.sn));
    s_devices::i_device* device = new s_devices::s_ktrb_network::s_sounder_device();
    const s_device_entry entry{L"DEV1",
                               {L"device",
                                {{L"id", L"DEV1"}},
                                {{L"config", {{L"sn", c.sn}, {L"type", L"196"}}, {}},
                                 {L"lf_freq", {{L"freq", c.freq}, {L"trawl_type", L"0"}}, {}}}}};
    device->configure(&entry);
    s_variant refused;
    ASSERT_TRUE(device->get_param(L"refused_numbers", &refused));
    ASSERT_EQ(refused.kind, var_wstring);
    EXPECT_EQ(s_app::defaulted_numbers_text(&language, L"DEV1", refused.value.ws ? refused.value.ws : L""),
              c.said);
    device->release();
  }
}

// A transceiver refused for answering as another one is said with its
// address and each of the two numbers that differ, answered then configured.
TEST(start_notice, a_refused_transceiver_is_said_with_what_it_answered) {
  s_panel_language language;
  language.texts["loc_msg_transceiver_refused"] = L"%s refused: %s answers %s.";
  language.texts["loc_transceiver_serial_differs"] = L"sn %s not %s";
  language.texts["loc_transceiver_type_differs"] = L"type %s not %s";
  const struct {
    const wchar_t* answer;
    const wchar_t* said;
  } rows[] = {
      {L"10.0.0.2\t1001\t196\t1002\t196", L"DEV1 refused: 10.0.0.2 answers sn 1002 not 1001."},
      {L"10.0.0.2\t1001\t196\t1001\t66", L"DEV1 refused: 10.0.0.2 answers type 66 not 196."},
      {L"10.0.0.2\t1001\t196\t1002\t66",
       L"DEV1 refused: 10.0.0.2 answers sn 1002 not 1001, type 66 not 196."},
      {L"", L""},
      {L"10.0.0.2\t1001", L""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(s_platform::to_utf8(r.answer));
    EXPECT_EQ(s_app::refused_transceiver_text(&language, L"DEV1", r.answer), r.said);
  }
}

// A link module that could not be loaded is said with the devices that go
// without their links, or with its links when no device names them.
TEST(start_notice, absent_links_are_said_by_their_devices) {
  s_panel_language language;
  language.texts["loc_msg_link_module_missing"] = L"No '%s': %s.";
  EXPECT_EQ(
      s_app::absent_links_text(&language, {{L"links/ipwire.lci", {L"LINK1", L"LINK2"}, {L"DEV1", L"DEV2"}},
                                           {L"links/postwire.lci", {L"LINK7"}, {}}}),
      L"No 'links/ipwire.lci': DEV1, DEV2.\nNo 'links/postwire.lci': LINK7.");
  EXPECT_EQ(s_app::absent_links_text(&language, {}), L"");
}

} // namespace
