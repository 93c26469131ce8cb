// The sounder tuner over a capturing link: the frame each request sends, the
// command a connect reply releases and the packets the replies become.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devices/pingnode/s_snd_device_tuner.h"
#include "devices/pingnode/tests/capture_link.h"
#include "devices/pingnode/tests/tuner_packets.h"
#include "shared/s_variant.h"
#include "tests/support/log_capture.h"
#include "tests/support/reply_frame.h"

using namespace s_core;
using namespace s_core::s_devices::s_ktrb_network;
using namespace s_core::s_test;

namespace {

using s_frame = s_capture_link::s_frame;

// Both requests and replies keep their body at cmd_body_offset within the frame, so the offsets
// the checks use are relative to the body.
const uint8_t* body_of(const s_frame& frame) {
  return frame.data() + cmd_body_offset;
}

// A request value block of `size` bytes beginning with `bytes`.
std::unique_ptr<s_variant> block(size_t size, std::vector<uint8_t> bytes = {}) {
  // Pads with zeros, or cuts off surplus bytes, so the block always has exactly `size` bytes.
  bytes.resize(size);
  auto v = std::make_unique<s_variant>();
  v->set_blob_copy(bytes.data(), uint32_t(size));
  return v;
}

std::unique_ptr<s_variant> uint_value(uint32_t value) {
  auto v = std::make_unique<s_variant>();
  v->set_uint(value);
  return v;
}

// A reply as a transceiver sends it, its body beginning with `bytes`.
std::vector<uint8_t> reply(uint8_t type, std::vector<uint8_t> bytes, size_t key_at = cmd_key_offset) {
  std::vector<uint8_t> frame(cmd_frame_size, 0);
  std::copy(bytes.begin(), bytes.end(), frame.begin() + cmd_body_offset);
  // Sealing writes the type and the key at key_at; replies sealed at the default position count as
  // ordinary replies.
  seal_reply_frame(frame.data(), type, 0x2D, key_at);
  return frame;
}

// The reply to a connect frame: its key hides where that frame said.
std::vector<uint8_t> tuner_connect_reply(const s_frame& connect, uint32_t serial, uint8_t type_code = 196,
                                         uint16_t trawl_word = 0) {
  std::vector<uint8_t> b(cmd_body_size, 0);
  put_le32(b.data(), serial);
  b[4] = type_code;
  put_le16(b.data() + 18, trawl_word);
  // The connect frame's first body byte picks the key slot, so a reply keyed anywhere else would
  // not match that connect.
  return reply(frame_connect, b, cmd_reply_key_base + body_of(connect)[0]);
}

// A tuner whose link records every frame and whose store keeps every packet.
class s_tuner_rig {
public:
  // Every packet the tuner puts into the store is copied into packets, so tests read what the
  // tuner produced without needing a real storage.
  s_tuner_rig() {
    m_store.on_put = [this](uint32_t type, const void* data) { packets.take(type, data); };
    tuner->set_storage(&m_store);
  }
  ~s_tuner_rig() {
    tuner->detach(); // hands back our one reference, released below
    link->release();
    tuner->release();
  }
  // The rig owns raw link and tuner objects that the destructor releases, so copying is deleted to
  // keep that release to one.
  s_tuner_rig(const s_tuner_rig&) = delete;
  s_tuner_rig& operator=(const s_tuner_rig&) = delete;

  bool attach(const wchar_t* name, s_variant* value = nullptr) { return tuner->attach(link, name, value); }
  bool request(const wchar_t* name, s_variant* value = nullptr) { return tuner->request(name, value); }
  std::vector<s_frame> frames() const { return link->frames(); }
  s_frame last() const { return link->frames().back(); }
  void deliver(std::vector<uint8_t> datagram, unsigned source = 0) {
    link->deliver(std::move(datagram), source);
  }
  s_tuner_seen seen() const { return packets.seen(); }

  // Tests expect this to stay empty for valid requests and to hold one line per rejected name.
  s_log_capture log;
  s_capture_link* link = new s_capture_link;
  s_snd_device_tuner* tuner = new s_snd_device_tuner;
  s_tuner_packets packets;

private:
  s_put_recorder m_store;
};

} // namespace

TEST(tuner_requests, each_request_sends_its_frame) {
  const std::vector<uint8_t> mac = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
  struct s_case {
    const char* what;
    const wchar_t* name;
    // With -1 the request goes out with a null value instead of an empty block.
    int size; // of the value block; -1: no value
    std::vector<uint8_t> bytes;
    uint8_t type;
    std::function<void(const uint8_t* body)> check;
  };
  const auto search_name = [](const uint8_t* b) { EXPECT_EQ(0, std::memcmp(b, "KTRB", 4)); };
  // The identity frame carries its sub-command at body byte 14 and its payload at `at`. set_sn
  // writes at 0, set_id at 4 and change_mac at 8.
  const auto identity = [](uint8_t sub_command, size_t at, std::vector<uint8_t> bytes) {
    return [=](const uint8_t* b) {
      EXPECT_EQ(b[14], sub_command);
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), b + at));
    };
  };
  // Byte 0 is the key slot the connect reply must use, so it has to be below
  // cmd_reply_key_positions. Byte 36 is 1 only for rescan_trawl_type.
  const auto connect_with_rescan = [](uint8_t rescan) {
    return [rescan](const uint8_t* b) {
      EXPECT_LT(b[0], cmd_reply_key_positions);
      EXPECT_EQ(b[36], rescan);
    };
  };
  const s_case cases[] = {
      {"search without a value", L"search", -1, {}, frame_search, search_name},
      {"search with the utility's zero block", L"search", 4, {}, frame_search, search_name},
      {"get_id", L"get_id", -1, {}, frame_identity, identity(0, 0, {})},
      {"set_id", L"set_id", 4, {'I', 'D', '4', '2'}, frame_identity, identity(1, 4, {'I', 'D', '4', '2'})},
      {"set_sn",
       L"set_sn",
       4,
       {0x78, 0x56, 0x34, 0x12},
       frame_identity,
       identity(2, 0, {0x78, 0x56, 0x34, 0x12})},
      {"change_mac", L"change_mac", 20, mac, frame_identity, identity(4, 8, mac)},
      {"rescan_trawl_type", L"rescan_trawl_type", 12, {}, frame_connect, connect_with_rescan(1)},
      {"change_ip", L"change_ip", 16, {10, 1, 2, 3}, frame_connect, connect_with_rescan(0)},
      {"change_user_freq", L"change_user_freq", 16, {}, frame_connect, connect_with_rescan(0)},
      {"callibrate_termistor", L"callibrate_termistor", 16, {}, frame_connect, connect_with_rescan(0)},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    s_tuner_rig rig;
    const auto value = c.size < 0 ? nullptr : block(size_t(c.size), c.bytes);
    // attach both binds the link and sends the first request, so exactly one frame is recorded
    // before the plain request.
    ASSERT_TRUE(rig.attach(c.name, value.get()));
    ASSERT_EQ(rig.frames().size(), 1u);
    EXPECT_EQ(rig.last()[1], c.type);
    c.check(body_of(rig.last()));
    // Further requests go out the same way.
    ASSERT_TRUE(rig.request(c.name, value.get()));
    ASSERT_EQ(rig.frames().size(), 2u);
    EXPECT_EQ(rig.last()[1], c.type);
    // Each case builds a fresh rig, so no frames or log lines carry over from the previous case.
    EXPECT_TRUE(rig.log.messages().empty());
  }
}

// Each name accepts exactly one value shape. search takes none or a 4-byte block, get_id takes
// none, change_mac takes 20 bytes, the connect-based requests take 16 and rescan takes 12. Any
// other size or a uint is refused before anything is written.
TEST(tuner_requests, a_value_of_the_wrong_kind_or_size_sends_nothing) {
  struct s_case {
    const wchar_t* name;
    std::function<std::unique_ptr<s_variant>()> value;
  };
  const s_case cases[] = {
      {L"search", [] { return block(3); }},
      {L"search", [] { return uint_value(0); }},
      {L"get_id", [] { return block(4); }},
      {L"change_mac", [] { return block(16); }},
      {L"change_ip", [] { return std::unique_ptr<s_variant>(); }},
      {L"change_ip", [] { return block(17); }},
      {L"change_user_freq", [] { return uint_value(38000); }},
      {L"callibrate_termistor", [] { return block(15); }},
      {L"rescan_trawl_type", [] { return block(16); }},
      {L"set_id", [] { return block(3); }},
      {L"set_sn", [] { return block(5); }},
  };
  for (const s_case& c : cases) {
    const auto value = c.value();
    // The names are ASCII, so widening each wchar_t to char is enough for the trace text.
    SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + std::wcslen(c.name)) << " with "
                                    << (value ? value->size : 0) << " bytes");
    s_tuner_rig rig;
    EXPECT_FALSE(rig.attach(c.name, value.get()));
    // A refused value fails silently on both the attach path and the request path, with no frame
    // and no log line.
    EXPECT_FALSE(rig.request(c.name, value.get()));
    EXPECT_TRUE(rig.frames().empty());
    EXPECT_TRUE(rig.log.messages().empty());
  }
}

// Names are matched exactly, so "Search" is unknown. A null name is logged as an empty one rather
// than failing differently.
TEST(tuner_requests, an_unknown_name_is_logged_and_sends_nothing) {
  s_tuner_rig rig;
  EXPECT_FALSE(rig.attach(L"Search"));
  EXPECT_FALSE(rig.request(L"change_freq", block(16).get()));
  EXPECT_FALSE(rig.request(nullptr));
  EXPECT_TRUE(rig.frames().empty());
  EXPECT_EQ(rig.log.count_lines("|-ERROR-|\tUnknown type request 'Search'"), 1u);
  EXPECT_EQ(rig.log.count_lines("|-ERROR-|\tUnknown type request 'change_freq'"), 1u);
  EXPECT_EQ(rig.log.count_lines("|-ERROR-|\tUnknown type request ''"), 1u);
}

TEST(tuner_requests, nothing_is_sent_without_an_open_link) {
  s_tuner_rig rig;
  EXPECT_FALSE(rig.request(L"search"));
  ASSERT_TRUE(rig.attach(L"search"));
  rig.link->close();
  // After the link closes, the request fails before any frame is recorded, so the count stays at
  // the one search.
  EXPECT_FALSE(rig.request(L"get_id"));
  EXPECT_EQ(rig.frames().size(), 1u);
  // detach hands back the attached link. After it, requests fail because no link remains.
  EXPECT_EQ(rig.tuner->detach(), rig.link);
  EXPECT_FALSE(rig.request(L"search"));
  EXPECT_EQ(rig.frames().size(), 1u);
}

// A frame the link cannot send is no request sent: the search that sent
// nothing must not look like a search.
TEST(tuner_requests, a_frame_the_link_cannot_send_fails_the_request) {
  s_tuner_rig rig;
  rig.link->refuse_writes = true;
  // The failed attach still leaves the link attached: once writes are allowed again, a plain
  // request sends without a new attach.
  EXPECT_FALSE(rig.attach(L"search"));
  EXPECT_FALSE(rig.request(L"search"));
  EXPECT_TRUE(rig.frames().empty());
  rig.link->refuse_writes = false;
  EXPECT_TRUE(rig.request(L"search"));
  EXPECT_EQ(rig.frames().size(), 1u);
}

TEST(tuner_follow_ups, change_ip_waits_for_the_connect_reply_and_reports_its_serial) {
  s_tuner_rig rig;
  ASSERT_TRUE(rig.attach(L"change_ip", block(16, {192, 168, 7, 20}).get()));
  ASSERT_EQ(rig.frames().size(), 1u);
  ASSERT_EQ(rig.last()[1], frame_connect);

  // The connect reply with serial 777 releases the held change command, so exactly one more frame
  // goes out.
  rig.deliver(tuner_connect_reply(rig.last(), 777));
  ASSERT_EQ(rig.frames().size(), 2u);
  const s_frame change = rig.last();
  EXPECT_EQ(change[1], frame_change);
  // Sub-command 2 at body byte 16 marks an IP change. The new address sits at body bytes 0 to 3.
  EXPECT_EQ(body_of(change)[16], 2);
  const uint8_t new_ip[4] = {192, 168, 7, 20};
  EXPECT_EQ(0, std::memcmp(body_of(change), new_ip, 4));
  EXPECT_TRUE(rig.seen().changes.empty()); // only the change reply reports

  // Change reply body: IP at 0, LF frequency at 16, HF frequency at 20. The serial reported (777)
  // comes from the earlier connect reply, not from this body.
  std::vector<uint8_t> b(24, 0);
  std::copy(new_ip, new_ip + 4, b.begin());
  put_le32(b.data() + 16, 50000);
  put_le32(b.data() + 20, 210000);
  rig.deliver(reply(frame_change, b));
  const auto changes = rig.seen().changes;
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(0, std::memcmp(changes[0].ip, new_ip, 4));
  EXPECT_EQ(changes[0].serial_number, 777u);
  EXPECT_EQ(changes[0].lf_frequency, 50000u);
  EXPECT_EQ(changes[0].hf_frequency, 210000u);
  EXPECT_EQ(rig.frames().size(), 2u);
}

// Value byte 13 is the selector. 0 sends sub-command 4 with the frequency at body 8 and zero at
// 12. Any other value, such as 1 or 7, sends sub-command 8 with the frequency at 12 and zero at 8.
TEST(tuner_follow_ups, user_frequency_goes_where_its_selector_says) {
  struct s_case {
    uint8_t selector;
    uint32_t frequency;
    uint8_t sub_command;
    size_t at, other;
  };
  for (const s_case c :
       {s_case{0, 38000, 4, 8, 12}, s_case{1, 120000, 8, 12, 8}, s_case{7, 200500, 8, 12, 8}}) {
    SCOPED_TRACE(testing::Message() << "selector " << int(c.selector));
    s_tuner_rig rig;
    std::vector<uint8_t> value(16, 0);
    put_le32(value.data(), c.frequency);
    value[13] = c.selector;
    ASSERT_TRUE(rig.attach(L"change_user_freq", block(16, value).get()));
    rig.deliver(tuner_connect_reply(rig.last(), 5));
    ASSERT_EQ(rig.frames().size(), 2u);
    const s_frame change = rig.last();
    EXPECT_EQ(change[1], frame_change);
    EXPECT_EQ(body_of(change)[16], c.sub_command);
    EXPECT_EQ(get_le32(body_of(change) + c.at), c.frequency);
    EXPECT_EQ(get_le32(body_of(change) + c.other), 0u);
  }
}

TEST(tuner_follow_ups, calibration_frame_and_its_message) {
  struct s_case {
    uint8_t flag;
    uint16_t value;
    uint8_t with_value;
    uint16_t sent_value;
  };
  // Flag 1 sends marker 1 and the value at body offset 6. Flag 0 sends 0 for both and drops
  // 0x1234.
  for (const s_case c : {s_case{1, 0xFEDC, 1, 0xFEDC}, s_case{0, 0x1234, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "flag " << int(c.flag));
    s_tuner_rig rig;
    std::vector<uint8_t> value(16, 0);
    put_le16(value.data(), c.value);
    value[13] = c.flag;
    ASSERT_TRUE(rig.attach(L"callibrate_termistor", block(16, value).get()));
    rig.deliver(tuner_connect_reply(rig.last(), 5));
    ASSERT_EQ(rig.frames().size(), 2u);
    EXPECT_EQ(rig.last()[1], frame_calibration);
    EXPECT_EQ(body_of(rig.last())[0], c.with_value);
    EXPECT_EQ(get_le16(body_of(rig.last()) + 6), c.sent_value);
  }

  // A calibration reply is reported even when the pending request is a search; only its byte 4
  // decides whether a message appears.
  s_tuner_rig rig;
  ASSERT_TRUE(rig.attach(L"search"));
  rig.deliver(reply(frame_calibration, {0, 0, 0, 0, 0})); // not calibrated
  EXPECT_TRUE(rig.seen().messages.empty());
  rig.deliver(reply(frame_calibration, {0, 0, 0, 0, 1}));
  const auto messages = rig.seen().messages;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].code, 1u);
  EXPECT_EQ(messages[0].text, L"TunerKTRBn");
  EXPECT_EQ(messages[0].kind, 0u);
}

// A rescan's connect reply is turned into a configuration record instead of releasing a further
// command.
TEST(tuner_follow_ups, rescan_reports_the_configuration_of_the_connect_reply) {
  struct s_case {
    uint8_t type_code;
    uint16_t trawl_word;
    uint8_t stored_code;
    uint32_t trawl_type, lf_kind, hf_kind;
  };
  // Trace for 65: refused, so type_code is 0 and both kinds stay 0, but trawl word 2 is still
  // stored. For 196 with word 9: 9 is above 4, so trawl type keeps 0.
  const s_case cases[] = {
      {196, 3, 196, 3, 1, 1}, // both channels, trawl type from the reply
      {196, 9, 196, 0, 1, 1}, // no such trawl type
      {66, 0, 66, 1, 1, 0},   // a trawl transceiver's code makes type 0 into 1
      {65, 2, 0, 2, 0, 0},    // a refused code is not stored
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type_code) << ", trawl word " << c.trawl_word);
    s_tuner_rig rig;
    ASSERT_TRUE(rig.attach(L"rescan_trawl_type", block(12).get()));
    rig.deliver(tuner_connect_reply(rig.last(), 4711, c.type_code, c.trawl_word));
    EXPECT_EQ(rig.frames().size(), 1u); // a report, no command
    const auto configs = rig.seen().configs;
    ASSERT_EQ(configs.size(), 1u);
    const auto& r = configs[0];
    EXPECT_EQ(r.serial_number, 4711u);
    EXPECT_EQ(r.type_code, c.stored_code);
    EXPECT_EQ(r.trawl_type, c.trawl_type);
    EXPECT_EQ(r.lf_channel_kind, c.lf_kind);
    EXPECT_EQ(r.hf_channel_kind, c.hf_kind);
    EXPECT_EQ(r.lf_frequency, 50000u);
    EXPECT_EQ(r.hf_frequency, 200000u);
    EXPECT_TRUE(r.source_id.empty());
    EXPECT_EQ(r.version, 0);
    EXPECT_EQ(r.crc, 0);
  }
}

TEST(tuner_replies, search_reply_names_its_sender_in_the_link_texts) {
  struct s_case {
    unsigned source; // first octet in the lowest byte
    const wchar_t* port;
    const wchar_t* params;
  };
  // The first source read as int32 is 33554559. The second, 0xC800000A, exceeds INT32_MAX and
  // wraps to -939524086; its octets, lowest first, give 10.0.0.200.
  const s_case cases[] = {
      {0x0200007Fu, L"33554559",
       L"enable_listen:1;enable_send:1;dst:127.0.0.2;proto:udp;port_listen:40501;port_send:40500;"},
      {0xC800000Au, L"-939524086",
       L"enable_listen:1;enable_send:1;dst:10.0.0.200;proto:udp;port_listen:40501;port_send:40500;"},
  };
  // Search reply body: serial at 0, type code at 4, reply code at 5, version at 6, crc at 8, MAC
  // at 10, IP at 16, LF frequency at 20, HF frequency at 24.
  std::vector<uint8_t> b(cmd_body_size, 0);
  put_le32(b.data(), 4711);
  b[4] = 196;
  b[5] = 9;
  put_le16(b.data() + 6, 0x0203);
  put_le16(b.data() + 8, 0xBEEF);
  const uint8_t mac[6] = {0x02, 0x00, 0x5E, 0x10, 0x20, 0x30}, ip[4] = {192, 168, 1, 77};
  std::copy(mac, mac + 6, b.begin() + 10);
  std::copy(ip, ip + 4, b.begin() + 16);
  put_le32(b.data() + 20, 38000);
  put_le32(b.data() + 24, 200000);
  for (const s_case& c : cases) {
    s_tuner_rig rig;
    ASSERT_TRUE(rig.attach(L"search"));
    rig.deliver(reply(frame_search, b), c.source);
    const auto found = rig.seen().searches;
    ASSERT_EQ(found.size(), 1u);
    const auto& r = found[0];
    EXPECT_EQ(r.link_port, c.port);
    EXPECT_EQ(r.link_params, c.params);
    EXPECT_TRUE(r.source_id.empty());
    EXPECT_EQ(r.serial_number, 4711u);
    EXPECT_EQ(r.type_code, 196);
    EXPECT_EQ(r.reply_code, 9u);
    EXPECT_EQ(r.version, 0x0203);
    EXPECT_EQ(r.crc, 0xBEEF);
    EXPECT_EQ(0, std::memcmp(r.mac, mac, 6));
    EXPECT_EQ(0, std::memcmp(r.ip, ip, 4));
    EXPECT_EQ(r.lf_frequency, 38000u);
    EXPECT_EQ(r.hf_frequency, 200000u);
  }
}

TEST(tuner_replies, identity_reply_and_what_is_not_a_reply) {
  s_tuner_rig rig;
  ASSERT_TRUE(rig.attach(L"get_id"));
  // 0x39 0x30 read little-endian is 12345. The next four bytes form the transceiver id, and the
  // MAC starts at 8.
  std::vector<uint8_t> b = {0x39, 0x30, 0, 0, 'F', 'A', 'K', 'E', 0x02, 0x00, 0x5E, 0x10, 0x20, 0x30};
  rig.deliver(reply(frame_identity, b));
  std::vector<uint8_t> bad = reply(frame_identity, b);
  // Flipping one bit inside the sealed frame makes its checksum fail, so the reply is logged and
  // dropped.
  bad[20] ^= 1;
  rig.deliver(bad);                                              // checksum
  // The shortened datagram adds no record and no second checksum line, since the count below stays
  // at one.
  rig.deliver(std::vector<uint8_t>(bad.begin(), bad.end() - 1)); // 63 bytes
  const auto ids = rig.seen().identities;
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0].serial_number, 12345u);
  EXPECT_EQ(ids[0].transceiver_id, get_le32(reinterpret_cast<const uint8_t*>("FAKE")));
  EXPECT_EQ(0, std::memcmp(ids[0].mac, b.data() + 8, 6));
  EXPECT_EQ(rig.log.count("Not corrected checksumm"), 1u);
}

// Requests on the caller's thread while connect replies keep arriving on
// another: each follow-up carries the values of one request, never a mix.
TEST(tuner_threads, follow_ups_never_mix_two_requests) {
  s_tuner_rig rig;
  ASSERT_TRUE(rig.attach(L"search"));
  // Answers the newest connect frame with serial 9 over and over, so one connect may get several
  // replies while requests keep replacing the pending command.
  std::jthread replies([&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      const auto frames = rig.frames();
      const auto connect = std::find_if(frames.rbegin(), frames.rend(),
                                        [](const s_frame& f) { return f[1] == frame_connect; });
      if (connect != frames.rend())
        rig.deliver(tuner_connect_reply(*connect, 9));
      std::this_thread::yield();
    }
  });
  const auto change_frames = [&] {
    std::vector<s_frame> changes;
    for (const s_frame& f : rig.frames())
      if (f[1] == frame_change)
        changes.push_back(f);
    return changes;
  };
  // The frequency tells which selector it came with.
  constexpr uint32_t lf = 4000, hf = 8001;
  // The deadline turns a stalled exchange into a failure instead of a hang.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Requests go out in batches of 50, and the count is checked only at multiples of 50. The loop
  // ends once at least 100 change frames exist, and only at a batch boundary.
  for (int i = 0; i % 50 != 0 || change_frames().size() < 100; ++i) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up);
    std::vector<uint8_t> value(16, 0);
    const bool high = i % 2;
    put_le32(value.data(), high ? hf : lf);
    value[13] = high;
    ASSERT_TRUE(rig.request(L"change_user_freq", block(16, value).get()));
  }
  // The reply thread is stopped first so that the frames checked below no longer change.
  replies.request_stop();
  replies.join();

  // A mixed follow-up would pair one request's sub-command with another's frequency, placing the
  // value in the wrong slot or leaving a stray non-zero word.
  for (const s_frame& f : change_frames()) {
    const uint8_t* b = body_of(f);
    if (b[16] == 4) {
      EXPECT_EQ(get_le32(b + 8), lf);
      EXPECT_EQ(get_le32(b + 12), 0u);
    } else {
      EXPECT_EQ(b[16], 8);
      EXPECT_EQ(get_le32(b + 12), hf);
      EXPECT_EQ(get_le32(b + 8), 0u);
    }
  }
}
