/*
 * Checks s_id_trn_channel, a device id text paired with a channel number: equality is tested both
 * against a text and channel and against another object, from each side, and the object is shown
 * to copy its text and to stay apart from its copies once changed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "shared/id_trn_channel.h"

namespace {

using s_core::s_gui::i_id_trn_channel;
using s_core::s_gui::s_id_trn_channel;

// One row: two ids and whether they must compare equal; a null text goes straight to the
// constructor.
struct s_equality_case {
  const wchar_t* text_a;
  int channel_a;
  const wchar_t* text_b;
  int channel_b;
  bool equal;
};

TEST(IdTrnChannel, EqualityTable) {
  const s_equality_case cases[] = {
      {L"KTRB1", 0, L"KTRB1", 0, true},   {L"KTRB1", 0, L"KTRB1", 1, false},
      {L"KTRB1", 1, L"ktrb1", 1, false},  // case matters
      {L"KTRB1", 1, L"KTRB1 ", 1, false}, // so does length
      {L"KTRB1", 1, L"KTRB", 1, false},   {L"", 0, L"", 0, true},
      {L"", 0, L"KTRB1", 0, false},       {nullptr, 0, L"", 0, true}, // no text counts as empty
      {L"Эхолот", 1, L"Эхолот", 1, true},
  };
  // Each row is checked three ways, the object comparison in both directions, so equality must be
  // symmetric.
  for (const auto& c : cases) {
    const s_id_trn_channel a(c.text_a, c.channel_a);
    const s_id_trn_channel b(c.text_b, c.channel_b);
    const i_id_trn_channel& ia = a;
    EXPECT_EQ(ia.is_equal(c.text_b, c.channel_b), c.equal) << c.text_b;
    EXPECT_EQ(ia.is_equal_to(&b), c.equal) << c.text_b;
    EXPECT_EQ(b.is_equal_to(&a), c.equal) << c.text_b;
  }
  // A null object is never equal, even to an empty id.
  EXPECT_FALSE(s_id_trn_channel(L"", 0).is_equal_to(nullptr));
}

TEST(IdTrnChannel, KeepsItsOwnCopyAndCanBeChanged) {
  wchar_t text[] = L"KTRB1";
  s_id_trn_channel id(text, 1);
  // Changing the caller's array after construction shows the id holds its own copy of the text.
  text[4] = L'2';
  EXPECT_STREQ(id.get_device_id(), L"KTRB1");
  EXPECT_EQ(id.get_channel(), 1);

  const s_id_trn_channel kept = id; // what a receiver keeps after the call
  id.set_device_id(L"KTRB2");
  id.set_channel(0);
  EXPECT_TRUE(id.is_equal(L"KTRB2", 0));
  EXPECT_TRUE(kept.is_equal(L"KTRB1", 1));
  EXPECT_FALSE(kept.is_equal_to(&id));

  std::unique_ptr<i_id_trn_channel> owned = std::make_unique<s_id_trn_channel>(L"KTRB3", 1);
  EXPECT_STREQ(owned->get_device_id(), L"KTRB3");
}

} // namespace
