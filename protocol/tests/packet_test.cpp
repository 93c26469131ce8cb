// Packets and the packet factory: which types and sizes it makes, copies,
// reuse of a packet's memory, and the kinds the packet store tells apart.
#include <gtest/gtest.h>

#include "protocol/tests/packet_bytes.h"
#include "shared/fourcc.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"
#include "tests/support/heap_count.h"

using namespace protocol_test;
using s_core::s_test::heap_allocations;
using s_core::s_test::heap_counted;
using namespace s_core::s_data;
using namespace s_core::s_proto;
using s_core::fourcc;

namespace {

// Pairs a type value with the payload size a producer must pass; the size is narrowed to 16 bits
// as the factory expects.
struct type_row {
  uint32_t type;
  uint16_t size;
};

// Every kind the factory makes, with its payload size on this platform.
const type_row kinds[] = {
    {fourcc("POS1"), sizeof(s_position_struct)},
    {fourcc("DAT1"), sizeof(s_date_struct)},
    {fourcc("TME1"), sizeof(s_time_struct)},
    {fourcc("SPD1"), sizeof(s_speed_struct)},
    {fourcc("HDG1"), sizeof(s_heading_struct)},
    {fourcc("TPW1"), sizeof(s_temperature_struct)},
    {fourcc("DPH1"), sizeof(s_depth_struct)},
    {fourcc("TDS1"), sizeof(s_trawl_depth_struct)},
    {fourcc("TFI1"), sizeof(s_catch_trawl_struct)},
    {fourcc("NMA1"), sizeof(s_nmea_message_struct)},
    {fourcc("MES1"), sizeof(s_message_struct)},
    {fourcc("CFS1"), sizeof(s_cfg_sounder_struct)},
    {fourcc('S', 'C', '1', 0), sizeof(s_sounder_struct)},
    {fourcc('S', 'C', '1', '\xFF'), sizeof(s_sounder_struct)},
    {fourcc('T', 'C', '1', 0), sizeof(s_trawl_struct)},
    {fourcc('T', 'C', '1', '\xFF'), sizeof(s_trawl_struct)},
    {fourcc("SSN1"), sizeof(s_search_sounder_struct)},
    {fourcc("SCN1"), sizeof(s_chgset_sounder_struct)},
    {fourcc("SIS1"), sizeof(s_id_sn_sounder_struct)},
    {fourcc("SSR1"), sizeof(s_server_state_request_struct)},
    {fourcc("SSS1"), sizeof(s_server_state_struct)},
    {fourcc("RSP1"), sizeof(s_request_set_point_struct)},
};

// Builds an owned echo line: samples 0, 1, ... n-1 with count and capacity both n, and a restore
// table of 18 rows.
s_sounder_struct echo_line(uint32_t serial, uint32_t samples) {
  s_sounder_struct p;
  p.source_id = L"snd";
  p.serial_number = serial;
  p.samples.resize(samples, samples);
  for (uint32_t i = 0; i < samples; ++i)
    p.samples.data[i] = uint16_t(i);
  // New rows start zeroed, so each line carries 18 rows whatever its sample count.
  p.restore.resize(18);
  return p;
}

} // namespace

TEST(packet, factory_makes_each_kind_by_type_and_exact_size) {
  // A buffer large and aligned enough to stand for any payload; with the
  // wrong size nothing is read from it.
  alignas(16) static const uint8_t junk[1024] = {};
  for (const auto& k : kinds) {
    SCOPED_TRACE(s_core::fourcc_text(k.type));
    // With a null payload the factory skips the size check, so size 0 gives a default packet of
    // the kind.
    auto p = make(k.type, nullptr, 0, 77);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->get_type(), k.type);
    EXPECT_EQ(p->get_timestamp(), 77u);
    EXPECT_EQ(p->get_tag(), 0);
    // The caller holds the one reference and the packet pointer releases it.
    EXPECT_EQ(p->ref_count(), 1);
    EXPECT_NE(p->get_data(), nullptr);
    // One byte short or long is refused before the payload is touched, so the zeroed junk buffer
    // is never read as a structure.
    EXPECT_FALSE(make(k.type, junk, uint16_t(k.size - 1)));
    EXPECT_FALSE(make(k.type, junk, uint16_t(k.size + 1)));
  }
  // Values below or above every factory range: "SC0" with channel 0xFF lies below the SC1 range,
  // "SC2" above it.
  const uint32_t outside[] = {0,
                              fourcc("POS2"),
                              fourcc('S', 'C', '2', 0),
                              fourcc('S', 'C', '0', '\xFF'),
                              fourcc('T', 'C', '2', 0),
                              fourcc("XXXX")};
  for (uint32_t type : outside)
    EXPECT_FALSE(make(type)) << s_core::fourcc_text(type);
}

TEST(packet, created_packet_holds_its_own_copy_of_the_payload) {
  s_position_struct pos;
  pos.talker = L"GP";
  pos.latitude = 59.5;
  auto p = make_with(fourcc("POS1"), pos, 5);
  // Changing the producer's text after creation must not show through, so the packet keeps its own
  // copy of texts.
  pos.talker = L"XX";
  EXPECT_EQ(data_of<s_position_struct>(p).talker, L"GP");
  EXPECT_EQ(data_of<s_position_struct>(p).latitude, 59.5);
  EXPECT_EQ(data_of<s_position_struct>(p).latitude_digits_before, 4);

  // A producer lends its sample array: the packet copies it, and releasing
  // the packet leaves the producer's array alone.
  std::vector<uint16_t> producer{1, 2, 3};
  s_sounder_struct line;
  // Capacity stays 0, which marks the array as lent; the packet must copy it into a block of its
  // own.
  line.samples.data = producer.data();
  line.samples.count = 3;
  auto e = make_with(fourcc('S', 'C', '1', 7), line);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->get_type(), fourcc('S', 'C', '1', 7));
  const auto& copy = data_of<s_sounder_struct>(e).samples;
  EXPECT_NE(copy.data, producer.data());
  EXPECT_EQ(copy.count, 3u);
  EXPECT_EQ(copy.data[2], 3);
  // Releasing the packet must free only its own block and leave the producer's vector intact.
  e.reset();
  EXPECT_EQ(producer[2], 3);
}

TEST(packet, reuse_overwrites_without_new_memory_once_there_is_room) {
  auto p = make_with(fourcc('S', 'C', '1', 1), echo_line(5, 1000), 10);
  p->set_tag(42);
  // Lines of up to 1000 samples, each recycling the packet.
  const auto next = echo_line(6, 800);
  const auto full = echo_line(8, 1000);
  // This first overwrite warms up: the payload swapped out is kept aside per thread, so after it
  // both the packet and the aside hold blocks of at least 1000 samples.
  ASSERT_EQ(reuse_packet(p.get(), 11, &full, sizeof full), p.get());
  const uint64_t before = heap_allocations();
  for (uint64_t stamp = 12; stamp < 20; ++stamp)
    ASSERT_EQ(reuse_packet(p.get(), stamp, stamp % 2 ? &next : &full, sizeof next), p.get());
  // Allocations are only compared when the build counts them.
  if (heap_counted()) {
    EXPECT_EQ(heap_allocations(), before);
  }
  const auto& d = data_of<s_sounder_struct>(p);
  EXPECT_EQ(d.samples.count, 800u);
  EXPECT_EQ(d.samples.data[799], 799);
  EXPECT_EQ(d.serial_number, 6u);
  EXPECT_EQ(d.restore.count, 18);
  EXPECT_EQ(p->get_timestamp(), 19u);
  // Overwriting changes payload and stamp but leaves the tag, the type and the single reference.
  EXPECT_EQ(p->get_tag(), 42);
  EXPECT_EQ(p->get_type(), fourcc('S', 'C', '1', 1));
  EXPECT_EQ(p->ref_count(), 1);

  // A longer line grows a block.
  const auto longer = echo_line(7, 2000);
  // 2000 samples exceed every block held so far, so a new one is sized exactly: 2000 samples of 2
  // bytes give capacity 4000.
  ASSERT_EQ(reuse_packet(p.get(), 20, &longer, sizeof longer), p.get());
  const auto& grown = data_of<s_sounder_struct>(p).samples;
  EXPECT_EQ(grown.capacity, 4000u);
  EXPECT_EQ(grown.data[1999], 1999);
}

// Memory that runs out half-way through the copy (the text is copied, the
// samples cannot be) leaves the packet exactly as it was, and it can be
// recycled again afterwards.
TEST(packet, reuse_that_runs_out_of_memory_leaves_the_packet_untouched) {
  auto p = make_with(fourcc('S', 'C', '1', 1), echo_line(5, 10), 10);
  uint16_t lent[4] = {};
  s_sounder_struct impossible = echo_line(6, 0);
  impossible.source_id = L"another sounder with a name too long for the short-string buffer";
  impossible.samples.data = lent;
  // 0xFFFFFFFF samples of 2 bytes do not fit a 32-bit byte capacity, so copying fails after the
  // long text has already been copied aside.
  impossible.samples.count = 0xFFFFFFFF; // more bytes than a buffer can hold
  // The packet is untouched because the copy is made aside and only swapped in whole.
  EXPECT_EQ(reuse_packet(p.get(), 11, &impossible, sizeof impossible), nullptr);
  impossible.samples.data = nullptr;
  impossible.samples.count = 0;

  const auto& d = data_of<s_sounder_struct>(p);
  EXPECT_EQ(d.source_id, L"snd");
  EXPECT_EQ(d.serial_number, 5u);
  ASSERT_EQ(d.samples.count, 10u);
  EXPECT_EQ(d.samples.data[9], 9);
  EXPECT_EQ(d.restore.count, 18);
  EXPECT_EQ(p->get_timestamp(), 10u);

  // A later overwrite assigns the aside copy in full, so whatever the failed attempt left there is
  // replaced.
  const auto next = echo_line(7, 20);
  ASSERT_EQ(reuse_packet(p.get(), 12, &next, sizeof next), p.get());
  const auto& after = data_of<s_sounder_struct>(p);
  EXPECT_EQ(after.source_id, L"snd");
  EXPECT_EQ(after.serial_number, 7u);
  EXPECT_EQ(after.samples.count, 20u);
  EXPECT_EQ(after.samples.data[19], 19);
}

// A sample buffer with a count but no block (its allocation failed), or a
// restore table with a count but no rows, is empty to every copy: made,
// recycled or assigned.
TEST(packet, a_count_without_a_block_copies_as_an_empty_line) {
  // No samples and no rows are allocated, then counts are set without blocks, the state a failed
  // allocation leaves behind.
  s_sounder_struct broken = echo_line(3, 0);
  broken.restore.resize(0);
  broken.samples.count = 500;
  broken.restore.count = 4;
  const auto expect_empty = [](const packet_ptr& p, uint32_t serial) {
    const auto& d = data_of<s_sounder_struct>(p);
    EXPECT_EQ(d.samples.count, 0u);
    EXPECT_EQ(d.restore.count, 0);
    EXPECT_EQ(d.serial_number, serial);
  };
  // Creation, overwrite and assignment each copy the payload, and each must treat these counts as
  // empty while still taking the other fields.
  auto made = make_with(fourcc('S', 'C', '1', 0), broken, 1);
  ASSERT_TRUE(made);
  expect_empty(made, 3);

  auto recycled = make_with(fourcc('S', 'C', '1', 0), echo_line(4, 50), 1);
  ASSERT_EQ(reuse_packet(recycled.get(), 2, &broken, sizeof broken), recycled.get());
  expect_empty(recycled, 3);

  auto source = make(fourcc('S', 'C', '1', 0));
  data_of<s_sounder_struct>(source).samples.count = 500;
  data_of<s_sounder_struct>(source).restore.count = 4;
  data_of<s_sounder_struct>(source).serial_number = 5;
  auto assigned = make_with(fourcc('S', 'C', '1', 0), echo_line(4, 50), 1);
  // Same type, so the payload and the serial 5 are taken.
  assigned->assign(source.get());
  expect_empty(assigned, 5);
}

TEST(packet, reuse_refuses_a_wrong_size_a_null_payload_and_a_packet_someone_else_holds) {
  s_date_struct date;
  date.day = 3;
  auto p = make_with(fourcc("DAT1"), date, 1);
  const s_position_struct pos;
  // A position payload has another size than a date payload and is refused before anything is
  // copied.
  EXPECT_EQ(reuse_packet(p.get(), 2, &pos, sizeof pos), nullptr);
  EXPECT_EQ(reuse_packet(p.get(), 2, nullptr, sizeof date), nullptr);
  EXPECT_EQ(reuse_packet(nullptr, 2, &date, sizeof date), nullptr);

  // A listener still holds it: the store must not overwrite what it reads.
  p->add_ref();
  s_date_struct other;
  other.day = 9;
  EXPECT_EQ(reuse_packet(p.get(), 2, &other, sizeof other), nullptr);
  p->release();

  EXPECT_EQ(data_of<s_date_struct>(p).day, 3);
  EXPECT_EQ(p->get_timestamp(), 1u);
  // With the packet held only once, the same call is accepted and overwrites the day.
  EXPECT_EQ(reuse_packet(p.get(), 2, &other, sizeof other), p.get());
  EXPECT_EQ(data_of<s_date_struct>(p).day, 9);
}

TEST(packet, clone_copies_type_stamp_and_payload_but_not_the_tag) {
  auto p = make_with(fourcc('T', 'C', '1', 3), s_trawl_struct{}, 99);
  data_of<s_trawl_struct>(p).samples.resize(4, 4);
  data_of<s_trawl_struct>(p).samples.data[3] = 33;
  p->set_tag(42);
  packet_ptr c(p->clone());
  ASSERT_TRUE(c);
  // The clone gets tag 0 and its own single reference, even though the source is tagged 42.
  EXPECT_EQ(c->get_tag(), 0);
  EXPECT_EQ(c->get_timestamp(), 99u);
  EXPECT_EQ(c->get_type(), p->get_type());
  EXPECT_EQ(c->ref_count(), 1);
  auto& copy = data_of<s_trawl_struct>(c).samples;
  // The samples are copied into a block of the clone's own.
  EXPECT_NE(copy.data, data_of<s_trawl_struct>(p).samples.data);
  EXPECT_EQ(copy.data[3], 33);
}

TEST(packet, assign_takes_payload_and_stamp_from_the_same_type_or_echo_family_only) {
  struct row {
    const char* what;
    uint32_t target, source;
    bool taken;
  };
  const row rows[] = {
      {"same type", fourcc("POS1"), fourcc("POS1"), true},
      {"other type", fourcc("POS1"), fourcc("DAT1"), false},
      {"echo of another channel", fourcc('S', 'C', '1', 3), fourcc('S', 'C', '1', 5), true},
      {"trawl echo of another channel", fourcc('T', 'C', '1', 0), fourcc('T', 'C', '1', 1), true},
      {"sounder echo into trawl echo", fourcc('T', 'C', '1', 0), fourcc('S', 'C', '1', 0), false},
      {"settings reply into an echo", fourcc('S', 'C', '1', '1'), fourcc("SCN1"), false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    auto target = make(r.target, nullptr, 0, 1);
    target->set_tag(7);
    auto source = make(r.source, nullptr, 0, 2);
    // Only a position source gets a talker, so the check below can tell a taken payload from a
    // refused one.
    if (r.source == fourcc("POS1"))
      data_of<s_position_struct>(source).talker = L"GP";
    target->assign(source.get());
    EXPECT_EQ(target->get_timestamp(), r.taken ? 2u : 1u);
    EXPECT_EQ(target->get_type(), r.target);
    // Whether taken or not, assign keeps the target's type and tag.
    EXPECT_EQ(target->get_tag(), 7);
    if (r.target == fourcc("POS1")) {
      EXPECT_EQ(data_of<s_position_struct>(target).talker, r.taken ? L"GP" : L"");
    }
  }
  // Nothing, and the packet itself, change nothing.
  auto p = make_with(fourcc('S', 'C', '1', 2), echo_line(9, 300), 5);
  // A null source and the packet itself are both ignored: stamp, serial and samples stay as made.
  p->assign(nullptr);
  p->assign(p.get());
  EXPECT_EQ(p->get_timestamp(), 5u);
  EXPECT_EQ(data_of<s_sounder_struct>(p).serial_number, 9u);
  ASSERT_EQ(data_of<s_sounder_struct>(p).samples.count, 300u);
  EXPECT_EQ(data_of<s_sounder_struct>(p).samples.data[299], 299);
}

TEST(packet, same_kind_compares_the_serial_number_only_for_configuration_and_echoes) {
  // Sets the serial on the payload the type carries; the last branch covers the trawl echoes.
  const auto with_serial = [](uint32_t type, uint32_t serial) {
    auto p = make(type);
    if (type == fourcc("CFS1"))
      data_of<s_cfg_sounder_struct>(p).serial_number = serial;
    else if (type == fourcc("SSN1"))
      data_of<s_search_sounder_struct>(p).serial_number = serial;
    else if ((type >> 16) == (fourcc("SC1\0") >> 16))
      data_of<s_sounder_struct>(p).serial_number = serial;
    else
      data_of<s_trawl_struct>(p).serial_number = serial;
    return p;
  };
  const uint32_t sc = fourcc('S', 'C', '1', 2), tc = fourcc('T', 'C', '1', 2);
  struct row {
    uint32_t a_type, a_serial, b_type, b_serial;
    bool same;
  };
  // Echoes match only on the same type including the channel and the same serial; configuration
  // compares the serial; search replies match even with different serials.
  const row rows[] = {
      {sc, 1, sc, 1, true},
      {sc, 1, sc, 2, false},
      {sc, 1, fourcc('S', 'C', '1', 3), 1, false},
      {tc, 1, tc, 2, false},
      {fourcc("CFS1"), 1, fourcc("CFS1"), 2, false},
      {fourcc("CFS1"), 1, fourcc("CFS1"), 1, true},
      {fourcc("SSN1"), 1, fourcc("SSN1"), 2, true},
  };
  for (const auto& r : rows) {
    auto a = with_serial(r.a_type, r.a_serial), b = with_serial(r.b_type, r.b_serial);
    EXPECT_EQ(a->is_same_kind(b.get()), r.same) << s_core::fourcc_text(r.a_type);
  }
  // Positions compare by type alone, and nothing matches null.
  auto pos = make(fourcc("POS1"));
  EXPECT_TRUE(pos->is_same_kind(make(fourcc("POS1")).get()));
  EXPECT_FALSE(pos->is_same_kind(make(fourcc("DAT1")).get()));
  EXPECT_FALSE(pos->is_same_kind(nullptr));
}

TEST(packet, serialize_runs_only_for_its_family) {
  bytes buf(64, 0xEE);
  const auto pass = [&buf](i_packet* p, uint32_t type, e_archive_mode mode) {
    // A measure pass gets no room and reports its size in the limit, so pass returns the position
    // plus the limit for measure and only the position otherwise.
    s_archive a{buf.data(), 0, mode == archive_measure ? 0u : uint32_t(buf.size()), mode};
    const bool ran = p->serialize(&a, type);
    return std::make_pair(ran, a.pos + (mode == archive_measure ? a.limit : 0));
  };
  // These payloads have no form: every mode reports false and moves nothing.
  for (uint32_t type : {fourcc("SCN1"), fourcc("SIS1")}) {
    auto p = make(type);
    for (auto mode : {archive_read, archive_write, archive_measure})
      EXPECT_EQ(pass(p.get(), type, mode), std::make_pair(false, 0u)) << s_core::fourcc_text(type);
  }
  // The buffer is unchanged, so neither the read nor the write pass touched it.
  EXPECT_EQ(buf, bytes(64, 0xEE));

  auto tme = make(fourcc("TME1"));
  EXPECT_TRUE(pass(tme.get(), fourcc("TME1"), archive_measure).first);
  // The family check ignores the last byte of the type value.
  EXPECT_TRUE(pass(tme.get(), fourcc("TMEx"), archive_measure).first); // any last byte
  EXPECT_FALSE(pass(tme.get(), fourcc("DAT1"), archive_write).first);
  // A null archive is refused before any family check.
  EXPECT_FALSE(tme->serialize(nullptr, fourcc("TME1")));
  auto echo = make(fourcc('S', 'C', '1', 4));
  // Echoes match on the first two letters only, so any two last bytes run the form.
  EXPECT_TRUE(pass(echo.get(), fourcc("SCzz"), archive_measure).first); // any two last bytes
  EXPECT_FALSE(pass(echo.get(), fourcc("TC10"), archive_measure).first);
  // Only measures ran and the write of the wrong family was refused, so the buffer is still
  // untouched.
  EXPECT_EQ(buf, bytes(64, 0xEE));
}
