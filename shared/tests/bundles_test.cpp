#include <gtest/gtest.h>

#include <boost/preprocessor/repetition/enum_params.hpp>
#include <boost/preprocessor/repetition/repeat_from_to.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "shared/control_delegates.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"
#include "shared/sounder_delegates.h"

namespace {

using namespace s_core;
using namespace s_core::s_gui;
using namespace s_core::s_sounder;
using ch = const i_id_trn_channel*;

// A level is signed char, not plain char, which is unsigned on some targets.
static_assert(std::is_base_of_v<tpl_s_delegate<ch, e_type_search, signed char>,
                                decltype(s_gui_sounder_delegates::s_set_type_search_ground_dlgt)>);

// Every hub of a bundle, in declaration order, handed to `visit` at once. A
// bundle holds hubs and nothing else, and every hub has one layout: its
// member count is its size over a hub's, and binding that many members
// checks it.
constexpr size_t most_hubs = 80;
template <class B, class F> void for_each_hub(B& bundle, F visit) {
  constexpr size_t hub_size = sizeof(tpl_s_delegate<int>);
  constexpr size_t count = sizeof(B) / hub_size;
  static_assert(count * hub_size == sizeof(B), "a bundle holds hubs alone");
  static_assert(count <= most_hubs, "raise most_hubs");
#define KVR_BIND_HUBS(z, n, unused)                                                                          \
  if constexpr (count == n) {                                                                                \
    auto& [BOOST_PP_ENUM_PARAMS(n, hub)] = bundle;                                                           \
    visit(BOOST_PP_ENUM_PARAMS(n, hub));                                                                     \
  }
  BOOST_PP_REPEAT_FROM_TO(1, 81, KVR_BIND_HUBS, ~)
#undef KVR_BIND_HUBS
}

// A subscriber of a hub with the arguments A that counts what it hears.
struct s_hub_probe_base {
  virtual ~s_hub_probe_base() = default;
  int heard = 0;
};
template <class... A> struct s_hub_probe final : s_hub_probe_base {
  void on(A...) { ++heard; }
};

// Fires a hub with value-initialised arguments (references to such values).
template <class... A> void fire(tpl_s_delegate<A...>& hub) {
  std::tuple<std::remove_cvref_t<A>...> values{};
  std::apply([&](auto&... v) { hub.invoke(v...); }, values);
}

template <class... A> std::unique_ptr<s_hub_probe_base> subscribe(tpl_s_delegate<A...>& hub) {
  auto probe = std::make_unique<s_hub_probe<A...>>();
  hub.add(new tpl_s_methode_delegate_object(probe.get(), &s_hub_probe<A...>::on));
  return probe;
}

template <class... A> bool unsubscribe(tpl_s_delegate<A...>& hub, s_hub_probe_base& probe) {
  auto& own = static_cast<s_hub_probe<A...>&>(probe);
  return hub.remove(&own, &s_hub_probe<A...>::on);
}

std::vector<int> heard(const std::vector<std::unique_ptr<s_hub_probe_base>>& probes) {
  std::vector<int> out;
  for (const auto& p : probes)
    out.push_back(std::exchange(p->heard, 0));
  return out;
}

// Each hub of the bundle takes a subscriber, reaches it alone when fired, and
// lets it go: fired again, nobody hears it, and a second removal finds nothing.
template <class B> void every_hub_connects_and_disconnects() {
  B bundle;
  std::vector<std::unique_ptr<s_hub_probe_base>> probes;
  for_each_hub(bundle, [&](auto&... hub) { (probes.push_back(subscribe(hub)), ...); });
  ASSERT_GT(probes.size(), 1u);
  size_t fired = 0;
  for_each_hub(bundle, [&](auto&... hub) {
    const auto fire_one = [&](auto& h) {
      fire(h);
      std::vector<int> only(probes.size(), 0);
      only[fired++] = 1;
      EXPECT_EQ(heard(probes), only) << "hub " << fired - 1;
    };
    (fire_one(hub), ...);
  });
  // What each removal of the hubs' own subscribers answered, in hub order.
  const auto remove_all = [&] {
    std::vector<bool> found;
    for_each_hub(bundle,
                 [&](auto&... hub) { (found.push_back(unsubscribe(hub, *probes[found.size()])), ...); });
    return found;
  };
  EXPECT_EQ(remove_all(), std::vector<bool>(probes.size(), true));
  for_each_hub(bundle, [&](auto&... hub) { (fire(hub), ...); });
  EXPECT_EQ(heard(probes), std::vector<int>(probes.size(), 0));
  EXPECT_EQ(remove_all(), std::vector<bool>(probes.size(), false));
}

TEST(Bundles, EveryHubConnectsFiresAloneAndDisconnects) {
  every_hub_connects_and_disconnects<s_gui_sounder_delegates>();
  every_hub_connects_and_disconnects<s_gui_ctrl_delegates>();
}

// What a settings page does with the bundles: subscribe in connect_delegates,
// fire on operator input, remove everything in disconnect_delegates.
class s_fake_page {
public:
  explicit s_fake_page(std::vector<std::string>& log) : m_log(log) {}

  void connect_delegates(s_gui_sounder_delegates* snd, s_gui_ctrl_delegates* ctrl) {
    snd->s_set_power_dlgt.add(new tpl_s_methode_delegate_object(this, &s_fake_page::on_power));
    snd->s_set_type_search_ground_dlgt.add(new tpl_s_methode_delegate_object(this, &s_fake_page::on_search));
    ctrl->s_view_nav_blocks_dlgt.add(new tpl_s_methode_delegate_object(this, &s_fake_page::on_nav_blocks));
  }

  void disconnect_delegates(s_gui_sounder_delegates* snd, s_gui_ctrl_delegates* ctrl) {
    EXPECT_TRUE(snd->s_set_power_dlgt.remove(this, &s_fake_page::on_power));
    EXPECT_TRUE(snd->s_set_type_search_ground_dlgt.remove(this, &s_fake_page::on_search));
    EXPECT_TRUE(ctrl->s_view_nav_blocks_dlgt.remove(this, &s_fake_page::on_nav_blocks));
  }

  // The channel is valid only during the call: keep a copy.
  std::unique_ptr<s_id_trn_channel> last_channel;

private:
  void on_power(ch channel, e_power_state state) {
    last_channel = std::make_unique<s_id_trn_channel>(channel->get_device_id(), channel->get_channel());
    m_log.push_back("page power " + std::to_string(static_cast<int>(state)));
  }
  void on_search(ch, e_type_search type, signed char level) {
    m_log.push_back("page search " + std::to_string(static_cast<int>(type)) + " " + std::to_string(level));
  }
  void on_nav_blocks(const s_nav_blocks_struct& blocks) {
    m_log.push_back(std::string("page nav ") + (blocks.heading ? "heading" : "-"));
  }

  std::vector<std::string>& m_log;
};

struct s_fake_application {
  void on_power(ch, e_power_state) { log.push_back("app power"); }
  std::vector<std::string> log;
};

TEST(Bundles, PageConnectsFiresAndDisconnects) {
  s_fake_application app;
  s_gui_sounder_delegates snd;
  s_gui_ctrl_delegates ctrl;
  snd.s_set_power_dlgt.add(new tpl_s_methode_delegate_object(&app, &s_fake_application::on_power));
  s_fake_page page(app.log);
  page.connect_delegates(&snd, &ctrl);

  {
    s_id_trn_channel channel(L"KTRB1", 1);
    snd.s_set_power_dlgt.invoke(&channel, e_power_state::maximum);
  }
  ASSERT_TRUE(page.last_channel);
  EXPECT_TRUE(page.last_channel->is_equal(L"KTRB1", 1));
  snd.s_set_type_search_ground_dlgt.invoke(nullptr, e_type_search::by_level, -30);
  s_nav_blocks_struct blocks;
  blocks.heading = true;
  ctrl.s_view_nav_blocks_dlgt.invoke(blocks);
  // The application subscribed first, so it hears every event first.
  EXPECT_EQ(app.log,
            (std::vector<std::string>{"app power", "page power 2", "page search 1 -30", "page nav heading"}));

  page.disconnect_delegates(&snd, &ctrl);
  app.log.clear();
  s_id_trn_channel channel(L"KTRB1", 0);
  snd.s_set_power_dlgt.invoke(&channel, e_power_state::minimum);
  snd.s_set_type_search_ground_dlgt.invoke(&channel, e_type_search::adaptive, 0);
  ctrl.s_view_nav_blocks_dlgt.invoke(blocks);
  EXPECT_EQ(app.log, std::vector<std::string>{"app power"});
}

// Gone with subscribers on every hub, twice over: LeakSanitizer fails the run
// if one stays.
TEST(Bundles, DestroyedWithSubscribersFreesThem) {
  auto snd = std::make_unique<s_gui_sounder_delegates>();
  auto ctrl = std::make_unique<s_gui_ctrl_delegates>();
  std::vector<std::unique_ptr<s_hub_probe_base>> probes;
  for (int round = 0; round < 2; ++round) {
    for_each_hub(*snd, [&](auto&... hub) { (probes.push_back(subscribe(hub)), ...); });
    for_each_hub(*ctrl, [&](auto&... hub) { (probes.push_back(subscribe(hub)), ...); });
  }
  snd.reset();
  ctrl.reset();
  EXPECT_EQ(heard(probes), std::vector<int>(probes.size(), 0));
}

} // namespace
