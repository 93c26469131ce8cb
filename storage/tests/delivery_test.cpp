// What the store keeps and whom it delivers to: the ten-slot bound, a late
// listener, the order of a pass, masks, ready packets and refused payloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "shared/s_data_sounder.h"
#include "storage/tests/store_fixture.h"

using namespace storage_test;
using namespace s_core::s_data;

namespace {

std::vector<int32_t> range(int32_t first, int32_t last) {
  std::vector<int32_t> out(size_t(last - first + 1));
  std::iota(out.begin(), out.end(), first);
  return out;
}

// The typed put takes only the structure of its type. The configuration and
// both echo lines are the same size here, so the untyped put's size check
// cannot tell them apart.
template <class Type, class Payload>
concept puts = requires(i_storage_packets& store, Type type, const Payload& payload) {
  store.put_data(type, payload, 0);
};
static_assert(puts<decltype(packet_type::cfs1), s_cfg_sounder_struct>);
static_assert(puts<decltype(packet_type::sc1(3)), s_sounder_struct>);
static_assert(!puts<decltype(packet_type::cfs1), s_sounder_struct>);
static_assert(!puts<decltype(packet_type::sc1(3)), s_trawl_struct>);
static_assert(!puts<decltype(packet_type::tc1(0)), s_cfg_sounder_struct>);
static_assert(!puts<decltype(packet_type::pos1), s_date_struct>);

} // namespace

// Without a listener the first ten packets of a type wait and later ones are
// dropped; a listener added later gets the ten with the next put, in slot
// order, and from then on nothing is dropped while the dispatcher catches up.
TEST(delivery, ten_wait_for_a_late_listener_and_later_ones_drop) {
  auto store = make_store();
  for (int32_t tag = 0; tag <= 10; ++tag)
    put_position(*store, tag);
  s_recorder late;
  store->add_listener(pos1, &late, 0xFFFFFFFF);
  put_position(*store, 11); // queued behind the ten, which go out with it
  ASSERT_TRUE(late.wait_for(11));
  put_position(*store, 12);
  ASSERT_TRUE(late.wait_for(12));
  std::vector<int32_t> expected = range(0, 9);
  expected.push_back(11);
  expected.push_back(12);
  EXPECT_EQ(late.tags(), expected);
  store->remove_listener(pos1, &late);
}

// Packets put in one burst go out in ascending order of their type value.
TEST(delivery, a_pass_goes_in_ascending_type_order) {
  auto store = make_store();
  put_default(*store, packet_type::tme1);
  put_default(*store, packet_type::sc1(2));
  put_default(*store, packet_type::tc1(0));
  put_position(*store, 0);
  put_default(*store, packet_type::sc1(1));
  put_default(*store, packet_type::cfs1);
  put_default(*store, packet_type::dat1);
  s_recorder all;
  store->add_listener(0, &all, 0);
  put_default(*store, packet_type::hdg1);
  ASSERT_TRUE(all.wait_for(8));
  const std::vector<uint32_t> expected = {fourcc("CFS1"),           dat1,
                                          fourcc("HDG1"),           pos1,
                                          fourcc('S', 'C', '1', 1), fourcc('S', 'C', '1', 2),
                                          fourcc('T', 'C', '1', 0), tme1};
  EXPECT_EQ(all.types(), expected);
  EXPECT_TRUE(std::is_sorted(expected.begin(), expected.end()));
  store->remove_listener(0, &all);
}

// A listener takes the types t with (mask & type) == (mask & t).
TEST(delivery, masks_choose_the_types) {
  struct s_case {
    const char* what;
    uint32_t type;
    uint32_t mask;
    int adds;
    std::vector<uint32_t> expected;
  };
  const uint32_t sc1 = fourcc('S', 'C', '1', 1), sc7 = fourcc('S', 'C', '1', 7),
                 tc1 = fourcc('T', 'C', '1', 1);
  const std::vector<s_case> cases = {
      {"exact type", dat1, 0xFFFFFFFF, 1, {dat1}},
      {"every type", 0x12345678, 0, 1, {dat1, sc1, sc7, tc1, tme1}},
      {"every channel of SC1n", fourcc('S', 'C', '1', 0), 0xFFFFFF00, 1, {sc1, sc7}},
      {"added twice, called twice", tme1, 0xFFFFFFFF, 2, {tme1, tme1}},
      {"a type nobody puts", fourcc("HDG1"), 0xFFFFFFFF, 1, {}},
  };
  auto store = make_store();
  std::vector<s_recorder> recorders(cases.size());
  for (size_t i = 0; i < cases.size(); ++i)
    for (int n = 0; n < cases[i].adds; ++n)
      store->add_listener(cases[i].type, &recorders[i], cases[i].mask);
  put_default(*store, packet_type::dat1);
  put_default(*store, packet_type::tme1);
  put_default(*store, packet_type::sc1(1));
  put_default(*store, packet_type::sc1(7));
  put_default(*store, packet_type::tc1(1));
  for (size_t i = 0; i < cases.size(); ++i)
    ASSERT_TRUE(recorders[i].wait_for(cases[i].expected.size())) << cases[i].what;
  // Removing the last listener waits for the dispatcher to end: nothing more comes.
  for (size_t i = 0; i < cases.size(); ++i)
    for (int n = 0; n < cases[i].adds; ++n)
      store->remove_listener(cases[i].type, &recorders[i]);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    auto types = recorders[i].types(); // puts and passes may interleave
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, cases[i].expected);
  }
}

// A ready packet keeps its timestamp and tag; the store holds a reference of
// its own until it drops the packet or goes.
TEST(delivery, a_ready_packet_is_kept_with_its_stamp_and_tag) {
  auto store = make_store();
  packet_ptr ready(create_packet(dat1, 777, nullptr, 0));
  ready->set_tag(42);
  i_packet* got = nullptr;
  uint64_t stamp = 0;
  s_recorder r;
  r.action = [&](i_packet* p) {
    got = p;
    stamp = p->get_timestamp();
  };
  store->add_listener(dat1, &r, 0xFFFFFFFF);
  store->put_packet(ready.get());
  ASSERT_TRUE(r.wait_for(1));
  store->remove_listener(dat1, &r);
  EXPECT_EQ(got, ready.get());
  EXPECT_EQ(stamp, 777u);
  EXPECT_EQ(r.tags(), std::vector<int32_t>{42});
  EXPECT_EQ(ready->ref_count(), 2);
  store.reset();
  EXPECT_EQ(ready->ref_count(), 1);
}

// With ten packets of its type waiting, a ready packet is not taken.
TEST(delivery, a_ready_packet_is_not_kept_when_ten_wait) {
  auto store = make_store();
  for (int32_t tag = 0; tag < 10; ++tag)
    put_position(*store, tag);
  packet_ptr ready(create_packet(pos1, 1, nullptr, 0));
  store->put_packet(ready.get());
  EXPECT_EQ(ready->ref_count(), 1);
  store->put_packet(nullptr);
}

// A payload the factory refuses, or whose size does not fit 16 bits, neither
// delivers anything nor takes a slot; the next good one goes out as usual.
TEST(delivery, refused_payloads_leave_the_store_as_it_was) {
  struct s_bad {
    const char* what;
    uint32_t type;
    uint32_t size;
  };
  const uint32_t pos_size = sizeof(s_position_struct);
  const s_bad bad[] = {
      {"unknown type", fourcc("XYZ1"), pos_size},
      {"one byte short", pos1, pos_size - 1},
      {"one byte over", pos1, pos_size + 1},
      {"size beyond 16 bits that wraps onto the right one", pos1, 0x10000 + pos_size},
  };
  const s_position_struct good;

  auto store = make_store();
  for (const s_bad& b : bad) // the type is not known yet
    store->put_data(b.type, &good, b.size, -1);
  for (int32_t tag = 0; tag < 9; ++tag)
    put_position(*store, tag);
  for (const s_bad& b : bad) // now it is, with one slot left
    store->put_data(b.type, &good, b.size, -1);
  put_position(*store, 9);

  s_recorder all;
  store->add_listener(0, &all, 0);
  put_default(*store, packet_type::dat1, 100);
  ASSERT_TRUE(all.wait_for(11));
  std::vector<int32_t> expected = {100};
  const auto positions = range(0, 9);
  expected.insert(expected.end(), positions.begin(), positions.end());
  EXPECT_EQ(all.tags(), expected);
  store->remove_listener(0, &all);
}

// A listener that keeps packets sees them unchanged however many more of the
// type pass: the store recycles only packets nobody else holds.
TEST(delivery, kept_packets_are_never_overwritten) {
  auto store = make_store();
  std::vector<packet_ptr> kept;
  s_recorder keeper;
  keeper.action = [&](i_packet* p) {
    p->add_ref();
    kept.emplace_back(p);
  };
  store->add_listener(pos1, &keeper, 0xFFFFFFFF);
  for (int32_t tag = 0; tag < 35; ++tag) {
    put_position(*store, tag);
    ASSERT_TRUE(keeper.wait_for(size_t(tag) + 1));
  }
  store->remove_listener(pos1, &keeper);
  ASSERT_EQ(kept.size(), 35u);
  for (int32_t tag = 0; tag < 35; ++tag) {
    EXPECT_EQ(kept[size_t(tag)]->get_tag(), tag);
    EXPECT_EQ(latitude_of(kept[size_t(tag)].get()), tag);
  }
}
