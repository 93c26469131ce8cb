// Listeners that put packets and change the listener list from inside
// on_packet, on the dispatcher thread.
#include <gtest/gtest.h>

#include "storage/tests/store_fixture.h"

using namespace storage_test;
using namespace s_core::s_data;

namespace {

using seen = s_recorder::s_seen;

} // namespace

// A packet put from inside on_packet goes out in the same pass when its type
// lies ahead of the walk ("TME1"), otherwise in the next pass ("DAT1", and a
// second "POS1" after the first); nothing deadlocks.
TEST(reentry, put_inside_on_packet_goes_out_in_order) {
  auto store = make_store();
  s_recorder r;
  r.action = [&](i_packet* p) {
    if (p->get_type() != pos1 || p->get_tag() != 0)
      return;
    put_default(*store, packet_type::dat1, 1);
    put_default(*store, packet_type::tme1, 2);
    put_position(*store, 3);
  };
  store->add_listener(0, &r, 0);
  put_position(*store, 0);
  ASSERT_TRUE(r.wait_for(4));
  store->remove_listener(0, &r);
  const std::vector<seen> expected = {{pos1, 0}, {tme1, 2}, {dat1, 1}, {pos1, 3}};
  EXPECT_EQ(r.seen(), expected);
}

// Changes to the list from inside on_packet take effect at once: a removed
// listener is not called again, an added one gets the packets that follow.
TEST(reentry, add_and_remove_inside_on_packet_take_effect_at_once) {
  auto store = make_store();
  s_recorder a, b, c, added;
  int a_calls = 0;
  a.action = [&](i_packet*) {
    if (++a_calls == 1) {
      store->remove_listener(pos1, &b);
      store->add_listener(pos1, &added, 0xFFFFFFFF);
    } else if (a_calls == 2) {
      store->remove_listener(pos1, &a);
    }
  };
  store->add_listener(pos1, &a, 0xFFFFFFFF);
  store->add_listener(pos1, &b, 0xFFFFFFFF);
  store->add_listener(pos1, &c, 0xFFFFFFFF);
  for (int32_t tag = 0; tag < 3; ++tag) {
    put_position(*store, tag);
    ASSERT_TRUE(c.wait_for(size_t(tag) + 1));
  }
  ASSERT_TRUE(added.wait_for(2));
  EXPECT_EQ(a.tags(), (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(b.tags().empty());
  EXPECT_EQ(c.tags(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(added.tags(), (std::vector<int32_t>{1, 2}));
  store->remove_listener(pos1, &c);
  store->remove_listener(pos1, &added);
}

// The only listener leaving and coming back inside on_packet, itself or as
// another one, must not leave the store without a dispatcher; coming back, it
// is not called again for the packet it is handling.
TEST(reentry, the_only_listener_leaving_and_returning_keeps_the_dispatcher) {
  struct s_case {
    const char* what;
    bool same_listener;
  };
  for (const s_case& k : {s_case{"itself again", true}, s_case{"another listener", false}}) {
    SCOPED_TRACE(k.what);
    auto store = make_store();
    s_recorder first, second;
    first.action = [&](i_packet*) {
      store->remove_listener(pos1, &first);
      store->add_listener(pos1, k.same_listener ? &first : &second, 0xFFFFFFFF);
    };
    store->add_listener(pos1, &first, 0xFFFFFFFF);
    put_position(*store, 0);
    ASSERT_TRUE(first.wait_for(1));
    s_recorder& now = k.same_listener ? first : second;
    put_position(*store, 1);
    ASSERT_TRUE(now.wait_for(k.same_listener ? 2 : 1));
    store->remove_listener(pos1, &now);
    EXPECT_EQ(first.tags(), k.same_listener ? (std::vector<int32_t>{0, 1}) : std::vector<int32_t>{0});
    EXPECT_EQ(second.tags(), k.same_listener ? std::vector<int32_t>{} : std::vector<int32_t>{1});
  }
}
