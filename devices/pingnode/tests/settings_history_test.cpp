#include <gtest/gtest.h>

#include "devices/pingnode/s_settings_history.h"

using namespace s_core::s_devices::s_ktrb_network;

namespace {
s_settings_body body_with_range(uint8_t range) {
  s_settings_body b{};
  b[body::ch1_range] = range;
  return b;
}
} // namespace

TEST(settings_history, nothing_is_found_before_anything_was_sent) {
  s_settings_history h(0);
  // Zero bodies with sequence 0 exist, but none was sent.
  EXPECT_EQ(h.settings_for(0), nullptr);
  h.set_current(body_with_range(5));
  EXPECT_EQ(h.settings_for(0), nullptr);
}

TEST(settings_history, found_in_current_history_or_nowhere) {
  s_settings_history h(250);
  s_settings_body pending = body_with_range(10);
  h.set_current(pending);
  h.stamp(h.current()); // current goes out with 250
  EXPECT_EQ(h.current()[body::sequence], 250);
  for (uint8_t r = 11; r < 14; ++r) { // pending re-sent with 251, 252, 253
    pending[body::ch1_range] = r;
    h.stamp(pending);
  }
  EXPECT_EQ(pending[body::sequence], 253);
  EXPECT_EQ(h.next_sequence(), 254);

  const s_settings_body* found = h.settings_for(250);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, &h.current());
  EXPECT_EQ((*found)[body::ch1_range], 10);

  found = h.settings_for(252); // from the history; becomes current
  ASSERT_NE(found, nullptr);
  EXPECT_EQ((*found)[body::ch1_range], 12);
  EXPECT_EQ(h.current()[body::ch1_range], 12);

  EXPECT_EQ(h.settings_for(254), nullptr); // never sent
  EXPECT_EQ(h.settings_for(0), nullptr);
}

TEST(settings_history, eleventh_body_overwrites_slot_zero_and_sequence_wraps) {
  s_settings_history h(255);
  s_settings_body b{};
  for (uint8_t i = 0; i < 11; ++i) {
    b[body::ch1_range] = i;
    h.stamp(b);
  }
  EXPECT_EQ(h.settings_for(255), nullptr); // slot 0, overwritten
  const s_settings_body* first_kept = h.settings_for(0);
  ASSERT_NE(first_kept, nullptr);
  EXPECT_EQ((*first_kept)[body::ch1_range], 1);
  const s_settings_body* last = h.settings_for(9);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ((*last)[body::ch1_range], 10);
}

TEST(settings_history, a_replaced_current_counts_only_once_sent) {
  s_settings_history h(7);
  h.stamp(h.current());
  ASSERT_NE(h.settings_for(7), nullptr);
  h.set_current(body_with_range(40)); // holds sequence 0 until stamped
  EXPECT_EQ(h.settings_for(0), nullptr);
  const s_settings_body* old = h.settings_for(7); // the sent one is still in the history
  ASSERT_NE(old, nullptr);
  EXPECT_EQ((*old)[body::ch1_range], 0);
}

TEST(settings_history, a_resend_keeps_its_number_a_changed_body_takes_the_next) {
  s_settings_history h(40);
  s_settings_body a = body_with_range(1), b = body_with_range(2);
  h.stamp(a);
  EXPECT_EQ(a[body::sequence], 40);
  a[body::sequence] = 99; // whatever number it holds
  h.stamp(a);
  EXPECT_EQ(a[body::sequence], 40);
  h.stamp(b);
  EXPECT_EQ(b[body::sequence], 41);
  h.stamp(a); // the same as an earlier one, not the last: a new number
  EXPECT_EQ(a[body::sequence], 42);
  EXPECT_EQ(h.next_sequence(), 43);
  for (uint8_t sequence : {40, 41, 42})
    EXPECT_NE(h.settings_for(sequence), nullptr) << int(sequence);

  // The current body resent as it stands counts again under its number.
  h.set_current(b);
  h.stamp(h.current());
  EXPECT_EQ(h.current()[body::sequence], 42 + 1);
  h.set_current(h.current());
  h.stamp(h.current());
  EXPECT_EQ(h.current()[body::sequence], 43);
  EXPECT_EQ(h.settings_for(43), &h.current());
}
