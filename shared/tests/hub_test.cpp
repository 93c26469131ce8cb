#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "shared/delegates.h"
#include "shared/s_recieve_delegate.h"

namespace {

using s_core::tpl_i_delegate1;
using s_core::tpl_s_delegate1;
using s_core::tpl_s_methode_delegate_object;
using s_core::tpl_s_methode_delegate_object1;
using hub_type = tpl_s_delegate1<int>;

struct s_listener {
  s_listener(std::vector<std::string>& log, char name) : log(log), name(name) {}
  virtual ~s_listener() = default;

  void on_a(int) { log.push_back(std::string(1, name) + "a"); }
  void on_b(int) { log.push_back(std::string(1, name) + "b"); }
  virtual void on_v(int) { log.push_back(std::string(1, name) + "v"); }

  std::vector<std::string>& log;
  char name;
};

template <class C> void subscribe(hub_type& hub, C* target, void (C::*methode)(int)) {
  hub.add(new tpl_s_methode_delegate_object1<C, int>(target, methode));
}

// A script of hub operations on three listeners x, y, z and their members a, b:
// "+xa" subscribes x.on_a, "-xa=1" removes it expecting true ("=0": false),
// "!" fires. The result is the call log, "|" closing each firing.
struct s_script_case {
  const char* script;
  const char* calls;
};

std::string run_script(const char* script) {
  std::vector<std::string> log;
  s_listener listeners[] = {{log, 'x'}, {log, 'y'}, {log, 'z'}};
  hub_type hub;
  std::istringstream in(script);
  for (std::string op; in >> op;) {
    if (op == "!") {
      hub.invoke(7);
      log.push_back("|");
      continue;
    }
    s_listener* who = &listeners[op[1] - 'x'];
    auto methode = op[2] == 'a' ? &s_listener::on_a : &s_listener::on_b;
    if (op[0] == '+') {
      subscribe(hub, who, methode);
    } else {
      const bool expected = op.substr(3) == "=1";
      EXPECT_EQ(hub.remove(who, methode), expected) << op << " in " << script;
    }
  }
  std::string calls;
  for (const auto& entry : log)
    calls += (calls.empty() ? "" : " ") + entry;
  return calls;
}

TEST(Hub, AddRemoveSequencesAgainstCallLog) {
  const s_script_case cases[] = {
      {"!", "|"},
      {"-xa=0 !", "|"},
      {"+xa +ya +za !", "xa ya za |"},
      {"+xa +ya +za -ya=1 !", "xa za |"},
      {"+xa +ya +za -ya=1 +ya !", "xa za ya |"},
      {"+xa +ya +za -xa=1 -za=1 !", "ya |"},
      // duplicates: called twice, removed one at a time
      {"+xa +xa !", "xa xa |"},
      {"+xa +ya +xa -xa=1 ! -xa=1 ! -xa=0 !", "ya xa | ya | ya |"},
      // another member of the same object, or the right member of another object
      {"+xa +xb -xb=1 !", "xa |"},
      {"+xa -xb=0 -ya=0 !", "xa |"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run_script(c.script), c.calls) << c.script;
}

// Outer and its first member share an address; the hub must tell them apart by type.
struct s_outer {
  s_listener inner;
  void on_a(int) { inner.log.push_back("outer"); }
};

struct s_derived_listener : s_listener {
  using s_listener::s_listener;
  void on_v(int) override { log.push_back(std::string(1, name) + "v'"); }
};

TEST(Hub, RemoveMatchesExactTypeNotAddress) {
  std::vector<std::string> log;
  s_outer outer{{log, 'i'}};
  ASSERT_EQ(static_cast<void*>(&outer), static_cast<void*>(&outer.inner));
  s_derived_listener derived(log, 'd');

  hub_type hub;
  subscribe(hub, &outer.inner, &s_listener::on_a);
  // bound as a method object of the derived class, through an inherited member
  subscribe<s_derived_listener>(hub, &derived, &s_listener::on_a);

  EXPECT_FALSE(hub.remove(&outer, &s_outer::on_a));
  EXPECT_FALSE(hub.remove<s_listener>(&derived, &s_listener::on_a));
  hub.invoke(0);
  EXPECT_EQ(log, (std::vector<std::string>{"ia", "da"}));

  EXPECT_TRUE(hub.remove<s_derived_listener>(&derived, &s_listener::on_a));
  EXPECT_TRUE(hub.remove(&outer.inner, &s_listener::on_a));
  log.clear();
  hub.invoke(0);
  EXPECT_TRUE(log.empty());
}

struct s_base_one {
  virtual ~s_base_one() = default;
  virtual void on_event(int) { calls.push_back("one"); }
  std::vector<std::string> calls;
};
struct s_base_two {
  virtual ~s_base_two() = default;
  virtual void on_event(int) { calls.push_back("two"); }
  std::vector<std::string> calls;
};
struct s_two_bases : s_base_one, s_base_two {};

TEST(Hub, VirtualMembersMatchBySlotAndBase) {
  // Both members sit in vtable slot 0 of their base; only the this-adjustment differs.
  using methode = void (s_two_bases::*)(int);
  const methode via_one = &s_base_one::on_event;
  const methode via_two = &s_base_two::on_event;
  s_two_bases target;
  hub_type hub;
  subscribe(hub, &target, via_two);

  hub.invoke(0);
  EXPECT_EQ(target.s_base_two::calls, std::vector<std::string>{"two"});
  EXPECT_TRUE(target.s_base_one::calls.empty());

  EXPECT_FALSE(hub.remove(&target, via_one));
  EXPECT_TRUE(hub.remove(&target, via_two));
}

TEST(Hub, VirtualMemberCallsTheOverride) {
  std::vector<std::string> log;
  s_derived_listener derived(log, 'd');
  s_listener plain(log, 'p');
  hub_type hub;
  subscribe<s_listener>(hub, &derived, &s_listener::on_v);
  subscribe(hub, &plain, &s_listener::on_v);
  hub.invoke(0);
  EXPECT_EQ(log, (std::vector<std::string>{"dv'", "pv"}));
  EXPECT_FALSE(hub.remove<s_listener>(&derived, &s_listener::on_a));
  EXPECT_TRUE(hub.remove<s_listener>(&derived, &s_listener::on_v));
}

// A subscriber that records being called and being freed.
struct s_counted : tpl_i_delegate1<int> {
  s_counted(std::vector<std::string>& log, int id) : log(log), id(id) {}
  ~s_counted() override { log.push_back("~" + std::to_string(id)); }
  void invoke(int) override { log.push_back(std::to_string(id)); }
  std::vector<std::string>& log;
  int id;
};

TEST(Hub, DestroyedOrClearedHubFreesSubscribersInOrderAndCallsNone) {
  std::vector<std::string> log;
  {
    std::vector<std::string> unused;
    s_listener listener(unused, 'x');
    hub_type hub;
    for (int id = 0; id < 3; ++id)
      hub.add(new s_counted(log, id));
    subscribe(hub, &listener, &s_listener::on_a); // a method object: freed too (LSan)
  }
  EXPECT_EQ(log, (std::vector<std::string>{"~0", "~1", "~2"}));

  log.clear();
  hub_type hub;
  hub.add(new s_counted(log, 5));
  hub.add(new s_counted(log, 6));
  hub.clear();
  hub.invoke(0);
  EXPECT_EQ(log, (std::vector<std::string>{"~5", "~6"}));
}

TEST(Hub, MethodObjectCallsItsTargetAndHubIsACallable) {
  std::vector<std::string> log;
  s_listener listener(log, 'x');
  tpl_s_methode_delegate_object direct(&listener, &s_listener::on_b); // arguments deduced
  direct.invoke(1);

  // A hub can itself be subscribed to another hub, which then owns it.
  auto* inner = new hub_type;
  subscribe(*inner, &listener, &s_listener::on_a);
  hub_type outer;
  outer.add(inner);
  outer.invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"xb", "xa"}));
}

TEST(Hub, ArgumentsReachSubscribersUnchanged) {
  struct s_sink {
    void on_values(signed char level, const std::string& text, int* out) {
      seen_level = level;
      seen_text = &text;
      *out += 1;
    }
    signed char seen_level = 0;
    const std::string* seen_text = nullptr;
  } sink;
  s_core::tpl_s_delegate3<signed char, const std::string&, int*> hub;
  hub.add(new s_core::tpl_s_methode_delegate_object(&sink, &s_sink::on_values));
  hub.add(new s_core::tpl_s_methode_delegate_object(&sink, &s_sink::on_values));
  const std::string text = "white_theme";
  int count = 0;
  hub.invoke(-40, text, &count);
  EXPECT_EQ(sink.seen_level, -40);
  EXPECT_EQ(sink.seen_text, &text); // references are passed on, not copied
  EXPECT_EQ(count, 2);
}

// The links' receive event keeps its hub to itself: nothing can reach the
// hub's add, remove or clear around the event's lock, and as a callable it
// offers only its locked invoke. A handler may still leave from inside.
static_assert(!std::is_base_of_v<s_core::tpl_s_delegate3<unsigned char*, unsigned, unsigned>,
                                 s_core::s_io::s_recieve_delegate>);
static_assert(std::is_convertible_v<s_core::s_io::s_recieve_delegate*,
                                    s_core::tpl_i_delegate3<unsigned char*, unsigned, unsigned>*>);

TEST(Hub, ReceiveEventFiresThroughItsLockAndLetsAHandlerLeave) {
  struct s_receiver {
    void on_recieve(unsigned char* data, unsigned size, unsigned) {
      seen.push_back(size ? *data : 0);
      if (leave)
        event->remove(this, &s_receiver::on_recieve);
    }
    s_core::s_io::s_recieve_delegate* event = nullptr;
    bool leave = false;
    std::vector<int> seen;
  } staying, leaving;
  s_core::s_io::s_recieve_delegate event;
  staying.event = leaving.event = &event;
  leaving.leave = true;
  using methode = s_core::tpl_s_methode_delegate_object3<s_receiver, unsigned char*, unsigned, unsigned>;
  event.add(new methode(&leaving, &s_receiver::on_recieve));
  event.add(new methode(&staying, &s_receiver::on_recieve));
  s_core::tpl_i_delegate3<unsigned char*, unsigned, unsigned>& callable = event;
  for (unsigned char byte : {1, 2}) {
    callable.invoke(&byte, 1, 0);
  }
  EXPECT_EQ(leaving.seen, std::vector<int>{1});
  EXPECT_EQ(staying.seen, (std::vector<int>{1, 2}));
  EXPECT_FALSE(event.remove(&leaving, &s_receiver::on_recieve));
  EXPECT_TRUE(event.remove(&staying, &s_receiver::on_recieve));
}

} // namespace
