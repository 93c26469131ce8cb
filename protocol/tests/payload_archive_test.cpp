// Archive forms of every payload: golden bytes of the default and of a
// non-default value per type, a round trip through a new default packet, and
// the quirks of the form (orders, fields left out, a field written twice).
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "protocol/tests/packet_bytes.h"
#include "shared/fourcc.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"

using namespace protocol_test;
using namespace s_core::s_data;
using s_core::fourcc;

namespace {

// Texts used in the filled forms, each one UTF-16 unit.
#define T_F "02000000 4600 0000" // "F", a formatter
#define T_T "02000000 5400 0000" // "T", a talker
#define T_I "02000000 4900 0000" // "I", a device id
// Each text is a 32-bit little-endian count of UTF-16 units, including the zero terminator,
// followed by those units. So "F" gives a count of 2 and the units 4600 and 0000. An empty text
// writes a count of 0 but still one zero unit, six bytes in all.
#define T_EMPTY "00000000 0000"
// Doubles are written as IEEE 754 binary64 values, low byte first.
#define D_ONE "000000000000F03F"    // 1.0
#define D_MINUS2 "00000000000000C0" // -2.0
#define D_HALF "000000000000E03F"   // 0.5
#define D_ZERO "0000000000000000"

// The two texts get different letters so a golden form shows their order. POS1 writes the
// formatter before the talker. DAT1, TME1, SPD1, HDG1, TPW1, DPH1, TDS1, TFI1 and NMA1 write the
// talker first.
template <class T> void texts(T& p) {
  p.formatter = L"F";
  p.talker = L"T";
}

// The year goes out as 16 bits and the rest as single bytes. 2013 is 0x07DD, hence "DD07 05 07 0A
// 0B 0C" in MES1. The default MES1 row sets this fixed date because a new message carries the
// current time.
void date_2013(s_message_struct& m) {
  m.year = 2013, m.month = 5, m.day = 7, m.hour = 10, m.minute = 11, m.second = 12;
}

// Each row names its failure trace and gives the type that read_packet is handed. Each factory is
// paired with the hex form write_packet must produce for its packet.
struct form_row {
  const char* name;
  uint32_t type;
  std::function<packet_ptr()> default_packet;
  const char* default_form;
  std::function<packet_ptr()> filled_packet;
  const char* filled_form;
};

packet_ptr plain(uint32_t type) {
  return make(type);
}

// The fourth byte of these two types is a number, not a character. The rows are therefore labelled
// SC1n and TC1n while these values serve as the type.
const uint32_t sc7 = fourcc('S', 'C', '1', 7), tc2 = fourcc('T', 'C', '1', 2);

const form_row rows[] = {
    {"POS1", fourcc("POS1"), [] { return plain(fourcc("POS1")); },
     T_EMPTY T_EMPTY D_ZERO D_ZERO "04 04 04 04 00",
     [] {
       // The default digit counts are 4 and the spare is 0. With two empty texts and two doubles,
       // the default form is 6 + 6 + 8 + 8 + 5 = 33 bytes, the size the second test checks.
       s_position_struct p;
       texts(p);
       p.latitude = 1, p.longitude = -2;
       p.latitude_digits_before = 1, p.latitude_digits_after = 2;
       p.longitude_digits_before = 3, p.longitude_digits_after = 4, p.spare = 5;
       return make_with(fourcc("POS1"), p);
     },
     T_F T_T D_ONE D_MINUS2 "01 02 03 04 05"},
    {"DAT1", fourcc("DAT1"), [] { return plain(fourcc("DAT1")); }, T_EMPTY T_EMPTY "00 00 00 00",
     [] {
       s_date_struct p;
       texts(p);
       // The year is a single byte here, unlike the 16-bit year of MES1.
       p.day = 1, p.month = 2, p.year = 3, p.spare = 4;
       return make_with(fourcc("DAT1"), p);
     },
     T_T T_F "01 02 03 04"},
    {"TME1", fourcc("TME1"), [] { return plain(fourcc("TME1")); }, T_EMPTY T_EMPTY "00 00 00 00",
     [] {
       s_time_struct p;
       texts(p);
       p.hour = 1, p.minute = 2, p.second = 3, p.spare = 4;
       return make_with(fourcc("TME1"), p);
     },
     T_T T_F "01 02 03 04"},
    {"SPD1", fourcc("SPD1"), [] { return plain(fourcc("SPD1")); }, T_EMPTY T_EMPTY D_ZERO "00 03 01",
     [] {
       s_speed_struct p;
       texts(p);
       // Written as spare, digits before, digits after; the default form has 0, 3 and 1 there.
       p.speed = 1, p.spare = 7, p.digits_before = 8, p.digits_after = 9;
       return make_with(fourcc("SPD1"), p);
     },
     T_T T_F D_ONE "07 08 09"},
    {"HDG1", fourcc("HDG1"), [] { return plain(fourcc("HDG1")); }, T_EMPTY T_EMPTY D_ZERO "00 03 01",
     [] {
       s_heading_struct p;
       texts(p);
       p.course = -2, p.spare = 7, p.digits_before = 8, p.digits_after = 9;
       return make_with(fourcc("HDG1"), p);
     },
     T_T T_F D_MINUS2 "07 08 09"},
    {"TPW1", fourcc("TPW1"), [] { return plain(fourcc("TPW1")); },
     T_EMPTY T_EMPTY T_EMPTY D_ZERO "02 01 00000000",
     [] {
       s_temperature_struct p;
       texts(p);
       // The source id comes before talker and formatter. source_kind follows the digit counts as
       // a 32-bit word. The default digit counts are 2 and 1.
       p.source_id = L"I", p.temperature = 1, p.digits_before = 5, p.digits_after = 6, p.source_kind = 2;
       return make_with(fourcc("TPW1"), p);
     },
     T_I T_T T_F D_ONE "05 06 02000000"},
    {"DPH1", fourcc("DPH1"), [] { return plain(fourcc("DPH1")); }, T_EMPTY T_EMPTY D_ZERO,
     [] {
       s_depth_struct p;
       texts(p);
       // Only the texts and the depth reach the form; these digit counts do not appear in it.
       p.depth = 1, p.digits_before = 5, p.digits_after = 1;
       return make_with(fourcc("DPH1"), p);
     },
     T_T T_F D_ONE},
    {"TDS1", fourcc("TDS1"), [] { return plain(fourcc("TDS1")); }, T_EMPTY T_EMPTY T_EMPTY D_ZERO "02 01",
     [] {
       s_trawl_depth_struct p;
       texts(p);
       p.source_id = L"I", p.depth = 1, p.digits_before = 5, p.digits_after = 6;
       return make_with(fourcc("TDS1"), p);
     },
     T_I T_T T_F D_ONE "05 06"},
    {"TFI1", fourcc("TFI1"), [] { return plain(fourcc("TFI1")); },
     T_EMPTY T_EMPTY T_EMPTY "00000000 00000000 00000000 00000000",
     [] {
       s_catch_trawl_struct p;
       texts(p);
       p.source_id = L"I", p.sensors[0] = 1, p.sensors[1] = 2, p.sensors[2] = 3;
       return make_with(fourcc("TFI1"), p);
     },
     T_I T_T T_F "01000000 02000000 03000000 00000000"},
    {"NMA1", fourcc("NMA1"), [] { return plain(fourcc("NMA1")); }, T_EMPTY T_EMPTY "00000000",
     [] {
       s_nmea_message_struct p;
       texts(p);
       // The sentence is written as a 32-bit count, here 2, then its raw bytes 24 and 78, with no
       // terminator.
       p.sentence.resize(2, 2);
       p.sentence.data[0] = '$', p.sentence.data[1] = 'x';
       return make_with(fourcc("NMA1"), p);
     },
     T_T T_F "02000000 2478"},
    {"MES1", fourcc("MES1"),
     [] {
       auto p = plain(fourcc("MES1"));
       date_2013(data_of<s_message_struct>(p));
       return p;
     },
     "DD07 05 07 0A 0B 0C 00  24000000" T_EMPTY "00000000 00000000 04000000",
     [] {
       s_message_struct p;
       date_2013(p);
       // The order is code, text, value, flags, kind. 30 becomes 1E000000 and 0xC0000000 becomes
       // 000000C0. The default code 36 and kind 4 show as 24000000 and 04000000.
       p.code = 30, p.text = L"I", p.value = 7, p.flags = 0xC0000000, p.kind = 0;
       return make_with(fourcc("MES1"), p);
     },
     "DD07 05 07 0A 0B 0C 00  1E000000" T_I "07000000 000000C0 00000000"},
    {"CFS1", fourcc("CFS1"), [] { return plain(fourcc("CFS1")); },
     D_ZERO D_ZERO D_ZERO "00000000 00000000" T_EMPTY
                          "00000000 50C30000 400D0300 00 00000000 00000000 00000000 0000 0000 00000000",
     [] {
       s_cfg_sounder_struct p;
       p.sha = 1, p.shb = -2, p.shc = 0.5, p.sensor_type = 3, p.source_id = L"I";
       // Frequencies are 32-bit little-endian: 38000 is 0x9470, written 70940000, and 120000 is
       // 0x1D4C0, written C0D40100. A 32-bit word left at zero sits between sensor_type and the
       // source id.
       p.serial_number = 0x11223344, p.lf_frequency = 38000, p.hf_frequency = 120000;
       p.version = 0x0102, p.crc = 0xBEEF, p.type_code = 0x21, p.reserved_word = 0x55;
       // The form writes type_code, reserved_word and both channel kinds before version and crc.
       // 0x0102 becomes 0201 and 0xBEEF becomes EFBE, and trawl_type ends the form.
       p.lf_channel_kind = 1, p.hf_channel_kind = 2, p.trawl_type = 4;
       return make_with(fourcc("CFS1"), p);
     },
     D_ONE D_MINUS2 D_HALF "03000000 00000000" T_I
                           "44332211 70940000 C0D40100 21 55000000 01000000 02000000 0201 EFBE 04000000"},
    {"SC1n", sc7, [] { return plain(sc7); }, T_EMPTY "00000000 00  00000000 0000 0500 00 00 0F 01 01000000",
     [] {
       s_sounder_struct p;
       p.source_id = L"I";
       p.samples.resize(2, 2);
       p.samples.data[0] = 1, p.samples.data[1] = 0x3FF;
       const s_core::s_sounder::s_restore_echodata_row row{100, 2, 3, 0};
       // The one restore row follows a one-byte row count of 01, as 64000000 02000000 0300 0000
       // for 100, 2, 3 and 0. reserved_word 0x0708 is written as 0807 and range 50 as 3200.
       p.restore.assign(1, &row);
       p.serial_number = 0x11223344, p.reserved_word = 0x0708, p.range = 50;
       p.power = 1, p.tvg = 2, p.gain = 3, p.amp_12db = 0, p.channel = 0;
       return make_with(sc7, p);
     },
     T_I "04000000 0100 FF03  01 64000000 02000000 0300 0000  44332211 0807 3200 01 02 03 00 00000000"},
    {"TC1n", tc2, [] { return plain(tc2); }, T_EMPTY "00000000 00  00000000 01000000 0500 01 00 01 00",
     [] {
       s_trawl_struct p;
       p.source_id = L"I";
       p.samples.resize(1, 1);
       p.samples.data[0] = 5;
       p.serial_number = 0x11223344, p.transducer = 0, p.range = 20;
       p.tvg = 2, p.transducer_gain = 3, p.gain = 4, p.amp_12db = 1;
       return make_with(tc2, p);
     },
     // The transducer gain (3) comes before the TVG (2).
     T_I "02000000 0500  00  44332211 00000000 1400 03 02 04 01"},
    {"SSN1", fourcc("SSN1"), [] { return plain(fourcc("SSN1")); },
     T_EMPTY "000000000000 00000000" T_EMPTY T_EMPTY
             "00000000 00000000 50C30000 400D0300 0000 0000 00000000 00",
     [] {
       s_search_sounder_struct p;
       const uint8_t mac[6] = {1, 2, 3, 4, 5, 6}, ip[4] = {192, 168, 0, 5};
       std::copy(mac, mac + 6, p.mac);
       std::copy(ip, ip + 4, p.ip);
       p.link_port = L"5", p.link_params = L"p";
       p.serial_number = 0x11223344, p.lf_frequency = 38000, p.hf_frequency = 120000;
       p.version = 0x0102, p.crc = 0xBEEF, p.reply_code = 9, p.type_code = 0x21;
       return make_with(fourcc("SSN1"), p);
     },
     // The reply code (9) is written twice.
     T_EMPTY "010203040506 C0A80005  02000000 3500 0000  02000000 7000 0000"
             "09000000 44332211 70940000 C0D40100 0201 EFBE 09000000 21"},
    {"SSR1", fourcc("SSR1"), [] { return plain(fourcc("SSR1")); }, "00000000",
     [] {
       s_server_state_request_struct p;
       // One 32-bit word, low byte first: 0xAABBCCDD becomes DDCCBBAA.
       p.word = 0xAABBCCDD;
       return make_with(fourcc("SSR1"), p);
     },
     "DDCCBBAA"},
    {"SSS1", fourcc("SSS1"), [] { return plain(fourcc("SSS1")); }, "00000000 00000000 00 00 01",
     [] {
       s_server_state_struct p;
       p.state = 1, p.mode = 2, p.gate = 1, p.remote = 1, p.last_byte = 0;
       return make_with(fourcc("SSS1"), p);
     },
     "01000000 02000000 01 01 00"},
    {"RSP1", fourcc("RSP1"), [] { return plain(fourcc("RSP1")); },
     T_EMPTY T_EMPTY "01000000 00000000 000000000000" D_ZERO D_ZERO D_ZERO
                     "0000 000000000000000000000000 00000000",
     [] {
       s_request_set_point_struct p;
       p.text = L"T", p.channel_id = L"I", p.channel_index = 0, p.word = 1;
       p.point.bottom_depth = 1, p.point.latitude = -2, p.point.longitude = 0.5;
       p.point.hour = 1, p.point.minute = 2, p.point.second = 3;
       p.point.day = 4, p.point.month = 5, p.point.year = 6;
       // reserved is written as 0B0A, and reserved_words[2] is the third 32-bit word, 0C000000,
       // just before the ping number 04030201.
       p.point.reserved = 0x0A0B, p.point.reserved_words[2] = 0x0C;
       p.point.ping_number = 0x01020304;
       return make_with(fourcc("RSP1"), p);
     },
     // Time and date first, then latitude, longitude and the bottom depth.
     T_T T_I "00000000 01000000 01 02 03 04 05 06" D_MINUS2 D_HALF D_ONE
             "0B0A 00000000 00000000 0C000000 04030201"},
};

} // namespace

TEST(payload_archive, golden_forms_and_round_trip_of_every_archived_type) {
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto dflt = r.default_packet();
    ASSERT_TRUE(dflt);
    EXPECT_EQ(write_packet(dflt.get()), hex(r.default_form));

    auto filled = r.filled_packet();
    ASSERT_TRUE(filled);
    const bytes form = write_packet(filled.get());
    EXPECT_EQ(form, hex(r.filled_form));

    // Read into a new default packet, the same form comes out again, and the
    // whole form was consumed.
    uint32_t pos = 0;
    // pos starts at 0 and ends where reading stopped, so pos equal to form.size() means no byte
    // was left over. Rewriting only compares fields that are in the form; fields outside it are
    // checked in a later test.
    auto back = read_packet(r.type, form, &pos);
    EXPECT_EQ(pos, form.size());
    EXPECT_EQ(write_packet(back.get()), form);
  }
}

TEST(payload_archive, default_position_is_33_bytes_and_a_default_message_is_dated_now) {
  EXPECT_EQ(write_packet(make(fourcc("POS1")).get()).size(), 33u);

  // The clock is read just before and just after making the message. The message's date and time
  // must then match the local time of some second in that closed range.
  const std::time_t before = std::time(nullptr);
  auto p = make(fourcc("MES1"));
  const std::time_t after = std::time(nullptr);
  const auto& m = data_of<s_message_struct>(p);
  std::tm t{};
  std::time_t when = before;
  // Each second in the range is converted with localtime_r. A match stops the loop early; with no
  // match, when ends at after + 1 and the check below fails.
  for (; when <= after; ++when) {
    localtime_r(&when, &t);
    if (m.year == t.tm_year + 1900 && m.month == t.tm_mon + 1 && m.day == t.tm_mday && m.hour == t.tm_hour &&
        m.minute == t.tm_min && m.second == t.tm_sec)
      break;
  }
  EXPECT_LE(when, after) << "the message carries the local date and time of its making";
  // These are the 24000000 and 04000000 in the MES1 default form.
  EXPECT_EQ(m.code, 36u);
  EXPECT_EQ(m.kind, 4u);
}

TEST(payload_archive, fields_outside_the_form_keep_the_readers_values) {
  // Depth digit counts are not written: a new payload reads back 3 and 2.
  s_depth_struct d;
  // The digit counts are set away from a new payload's 3 and 2, so reading back 3 and 2 shows they
  // were not carried.
  d.depth = 12.5, d.digits_before = 5, d.digits_after = 1;
  auto back = read_packet(fourcc("DPH1"), write_packet(make_with(fourcc("DPH1"), d).get()));
  EXPECT_EQ(data_of<s_depth_struct>(back).depth, 12.5);
  EXPECT_EQ(data_of<s_depth_struct>(back).digits_before, 3);
  EXPECT_EQ(data_of<s_depth_struct>(back).digits_after, 2);

  // A mark's store flag is not written: it reads back 0.
  s_request_set_point_struct m;
  // The ping number is written, so reading back 77 shows the payload was read. store, set to 1,
  // still comes back 0.
  m.store = 1, m.point.ping_number = 77;
  auto mark = read_packet(fourcc("RSP1"), write_packet(make_with(fourcc("RSP1"), m).get()));
  EXPECT_EQ(data_of<s_request_set_point_struct>(mark).store, 0);
  EXPECT_EQ(data_of<s_request_set_point_struct>(mark).point.ping_number, 77u);
}

TEST(payload_archive, search_reply_reader_keeps_the_second_reply_code) {
  bytes form = write_packet(make(fourcc("SSN1")).get());
  // The first reply code sits after the id, MAC, address and two empty texts.
  const size_t first = 6 + 6 + 4 + 6 + 6, second = form.size() - 5;
  // The two copies get different bytes so the value read back shows which one the reader kept.
  form[first] = 0x11;
  form[second] = 0x22;
  auto back = read_packet(fourcc("SSN1"), form);
  EXPECT_EQ(data_of<s_search_sounder_struct>(back).reply_code, 0x22u);
}
