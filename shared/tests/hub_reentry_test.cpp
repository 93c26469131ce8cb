/*
 * Tests how the delegate hub behaves when its own handlers change it during a firing, when one
 * throws, and when two threads fire it at once. Each case builds a fresh fixture holding the hub,
 * a shared call log and pointers to four handlers, of which handlers 0 to 2 are subscribed.
 * Handler 1 runs the case's action on its first call, and fire_twice records two firings as a
 * string. A removal takes effect within the same firing, an addition only from the next one, and
 * subscribers taken out mid-firing are freed when the outermost firing ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "shared/delegates.h"

// Handlers that change the hub that is calling them. ASan watches for a walk
// that touches a freed subscriber; the call log shows skips and repeats.

namespace {

using hub_type = s_core::tpl_s_delegate1<int>;

struct s_handler;

struct s_fixture {
  std::vector<std::string> log;
  hub_type hub;
  std::vector<s_handler*> handlers;
};

// Handler number `id`; on its first call it runs its action once.
struct s_handler {
  s_handler(s_fixture& f, int id) : f(f), id(id) {}

  void on_event(int) {
    f.log.push_back(std::to_string(id));
    if (action) {
      // The action is moved out and cleared before it runs, so a nested firing that reaches this
      // handler again only logs its id, as the "fires the hub again" case expects.
      auto once = std::move(action);
      action = nullptr;
      once();
    }
  }

  void subscribe() { f.hub.add(new s_core::tpl_s_methode_delegate_object(this, &s_handler::on_event)); }
  bool unsubscribe() { return f.hub.remove(this, &s_handler::on_event); }

  s_fixture& f;
  int id;
  std::function<void()> action;
};

// Each round clears the log, fires once, and appends the ids followed by "|". For example, "0 1 2
// |0 2 |" means all three ran first and handler 1 was gone by the second round.
std::string fire_twice(s_fixture& f) {
  std::string calls;
  for (int round = 0; round < 2; ++round) {
    f.log.clear();
    f.hub.invoke(round);
    for (const auto& entry : f.log)
      calls += entry + " ";
    calls += "|";
  }
  return calls;
}

struct s_reentry_case {
  const char* what;
  std::function<void(s_fixture&)> action_of_handler_1;
  // Expected ids with a trailing space each; "||" means the second firing reached nobody.
  const char* calls; // first firing | second firing
};

TEST(HubReentry, HandlerChangesTheCallingHub) {
  const s_reentry_case cases[] = {
      {"removes itself", [](s_fixture& f) { EXPECT_TRUE(f.handlers[1]->unsubscribe()); }, "0 1 2 |0 2 |"},
      {"removes a later one", [](s_fixture& f) { EXPECT_TRUE(f.handlers[2]->unsubscribe()); }, "0 1 |0 1 |"},
      {"removes an earlier one", [](s_fixture& f) { EXPECT_TRUE(f.handlers[0]->unsubscribe()); },
       "0 1 2 |1 2 |"},
      {"removes the last and itself",
       [](s_fixture& f) {
         // Handler 2 is removed before handler 1 removes itself, and the second removal of handler
         // 1 must find nothing.
         EXPECT_TRUE(f.handlers[2]->unsubscribe());
         EXPECT_TRUE(f.handlers[1]->unsubscribe());
         EXPECT_FALSE(f.handlers[1]->unsubscribe());
       },
       "0 1 |0 |"},
      {"adds one", [](s_fixture& f) { f.handlers[3]->subscribe(); }, "0 1 2 |0 1 2 3 |"},
      {"removes itself and subscribes again",
       [](s_fixture& f) {
         EXPECT_TRUE(f.handlers[1]->unsubscribe());
         // A subscriber that is added again goes to the end, hence "0 2 1" in the next round.
         f.handlers[1]->subscribe();
       },
       "0 1 2 |0 2 1 |"},
      {"clears the hub", [](s_fixture& f) { f.hub.clear(); }, "0 1 ||"},
      {"clears the hub and adds one",
       [](s_fixture& f) {
         f.hub.clear();
         f.handlers[3]->subscribe();
       },
       "0 1 |3 |"},
      {"fires the hub again", [](s_fixture& f) { f.hub.invoke(9); }, "0 1 0 1 2 2 |0 1 2 |"},
      {"fires again after removing the next one",
       [](s_fixture& f) {
         EXPECT_TRUE(f.handlers[2]->unsubscribe());
         f.hub.invoke(9);
       },
       "0 1 0 1 |0 1 |"},
  };
  for (const auto& c : cases) {
    s_fixture f;
    std::vector<std::unique_ptr<s_handler>> owned;
    // Handler 3 is built but left unsubscribed, so the adding cases have one to add.
    for (int id = 0; id < 4; ++id) {
      owned.push_back(std::make_unique<s_handler>(f, id));
      f.handlers.push_back(owned.back().get());
    }
    for (int id = 0; id < 3; ++id)
      f.handlers[id]->subscribe();
    // This runs only during fire_twice, while f and c are still alive.
    f.handlers[1]->action = [&f, &c] { c.action_of_handler_1(f); };
    EXPECT_EQ(fire_twice(f), c.calls) << c.what;
  }
}

// Records when it is freed relative to the firing.
struct s_probe : s_core::tpl_i_delegate1<int> {
  explicit s_probe(std::vector<std::string>& log) : log(log) {}
  ~s_probe() override { log.push_back("freed"); }
  void invoke(int) override { log.push_back("probe"); }
  std::vector<std::string>& log;
};

TEST(HubReentry, SubscribersTakenOutDuringAFiringAreFreedWhenItEnds) {
  s_fixture f;
  s_handler clearing(f, 0);
  clearing.subscribe();
  // The hub deletes this probe on clear, which the destructor's "freed" entry shows.
  f.hub.add(new s_probe(f.log));
  clearing.action = [&f] { f.hub.clear(); };
  f.hub.invoke(0);
  f.log.push_back("returned");
  // The probe is never called because handler 0 clears the hub first, and it is freed before
  // invoke returns.
  EXPECT_EQ(f.log, (std::vector<std::string>{"0", "freed", "returned"}));
}

TEST(HubReentry, ThrowingHandlerEndsTheFiringAndLeavesTheHubSound) {
  s_fixture f;
  s_handler first(f, 0), second(f, 1);
  first.subscribe();
  second.subscribe();
  first.action = [&] {
    EXPECT_TRUE(first.unsubscribe());
    // The handler removes itself before throwing, so the next firing reaches only handler 1.
    throw std::runtime_error("handler failed");
  };
  EXPECT_THROW(f.hub.invoke(0), std::runtime_error);
  EXPECT_EQ(f.log, std::vector<std::string>{"0"});

  f.log.clear();
  f.hub.add(new s_probe(f.log));
  second.action = [&f] { f.hub.clear(); };
  f.hub.invoke(1);
  // The removal inside the failed firing took effect, and the firing depth was
  // restored: the cleared probe is freed as soon as this firing ends.
  EXPECT_EQ(f.log, (std::vector<std::string>{"1", "freed"}));
}

TEST(HubReentry, FiringFromTwoThreadsAtOnceKeepsTheHubConsistent) {
  struct s_counter {
    // Relaxed ordering suffices because only the final total is checked after both joins.
    void on_event(int) { calls.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int> calls{0};
  } counter;
  hub_type hub;
  hub.add(new s_core::tpl_s_methode_delegate_object(&counter, &s_counter::on_event));
  constexpr int per_thread = 20000;
  auto fire = [&hub] {
    for (int i = 0; i < per_thread; ++i)
      hub.invoke(i);
  };
  std::thread a(fire), b(fire);
  a.join();
  b.join();
  EXPECT_EQ(counter.calls.load(), 2 * per_thread);

  // No firing is left counted: a removal is immediate again.
  std::vector<std::string> log;
  hub.add(new s_probe(log));
  hub.clear();
  EXPECT_EQ(log, std::vector<std::string>{"freed"});
}

} // namespace
