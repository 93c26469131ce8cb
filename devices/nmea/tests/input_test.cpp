#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "devices/nmea/s_nmea_input.h"
#include "devices/nmea/tests/fake_store.h"
#include "devices/nmea/tests/nmea_test_data.h"
#include "shared/s_data_sounder.h"
#include "tests/support/config_nodes.h"
#include "tests/support/fake_link.h"
#include "tests/support/heap_count.h"
#include "tests/support/log_capture.h"

using s_core::s_test::element;
using s_core::s_test::sensor;
using namespace s_core;
using namespace s_core::s_nmea;
using strings = std::vector<std::string>;

namespace {

const std::string mtw = "$INMTW,17.9,C*1B\r\n";
const std::string sd2 = sentence("SDDBT,,f,12.0,M,,F");

class input : public testing::Test {
protected:
  // A device reading time from ZDA, writing DBT and MTW out every 500 ms.
  void SetUp() override { start(500); }

  void start(int period_ms) {
    m_input = std::make_unique<s_nmea_input>();
    m_input->configure(element(
        L"device", {{L"id", L"NMEA1"}},
        {element(L"link", {{L"id", L"LINK1"}}), element(L"out_period", {{L"ms", std::to_wstring(period_ms)}}),
         element(L"nmea_in", {}, {sensor(L"Time", {L"ZDA"})}),
         element(L"nmea_out", {}, {sensor(L"Sounder Depth", {L"DBT"}), sensor(L"Temp", {L"MTW"})})}));
    EXPECT_EQ(m_input->link_id(), L"LINK1");
    m_link.add_ref(); // the reference the link controller hands out
    m_input->bind(&m_link);
    m_input->set_storage(&m_store, L"NMEA1");
  }

  void state(uint32_t state_word, uint32_t mode, uint8_t remote, uint8_t last_byte) {
    s_data::s_server_state_struct s;
    s.state = state_word;
    s.mode = mode;
    s.remote = remote;
    s.last_byte = last_byte;
    s_test::s_fake_packet<s_data::s_server_state_struct> p(fourcc("SSS1"), s);
    m_store.deliver(&p);
  }
  void running() { state(0, 2, 0, 0); }

  void sentence_packet(const wchar_t* talker, const wchar_t* formatter, const std::string& text) {
    s_data::s_nmea_message_struct m;
    m.talker = talker;
    m.formatter = formatter;
    m.sentence.resize(static_cast<uint32_t>(text.size()), static_cast<uint32_t>(text.size()));
    std::copy(text.begin(), text.end(), m.sentence.data);
    s_test::s_fake_packet<s_data::s_nmea_message_struct> p(fourcc("NMA1"), m);
    m_store.deliver(&p);
  }

  // Sentences published as "NMA1" since the last call.
  strings published() {
    strings out;
    for (const auto& p : m_store.take())
      if (p.type == fourcc("NMA1"))
        out.push_back(p.sentence_text());
    return out;
  }

  fake_store m_store;
  s_test::s_fake_link m_link;
  std::unique_ptr<s_nmea_input> m_input;
};

} // namespace

TEST_F(input, input_waits_for_the_first_state_packet) {
  EXPECT_FALSE(m_link.is_open());
  m_link.deliver(zda);
  EXPECT_TRUE(m_store.take().empty());

  running();
  EXPECT_TRUE(m_link.is_open());
  EXPECT_EQ(m_link.get_flags(), 3u);
  m_link.deliver(zda);
  const auto puts = m_store.take();
  strings types;
  for (const auto& p : puts)
    types.push_back(p.type_text());
  EXPECT_EQ(types, (strings{"MES1", "TME1", "NMA1"}));
  EXPECT_EQ(puts[2].sentence_text(), zda); // exactly as cut, CR LF included
  EXPECT_EQ(puts[2].sentence.talker, L"GP");
  EXPECT_EQ(puts[2].sentence.formatter, L"ZDA");
}

TEST_F(input, state_packet_gates) {
  running();
  state(1, 2, 0, 0); // replaying a record: input stops, the link stays open
  m_link.deliver(zda);
  EXPECT_TRUE(published().empty());
  EXPECT_TRUE(m_link.is_open());
  state(0, 2, 0, 0);
  m_link.deliver(zda);
  EXPECT_EQ(published(), strings{zda});

  // Relayed from another station: only the state gate follows it.
  state(1, 1, 1, 1);
  EXPECT_TRUE(m_link.is_open());
  m_link.deliver(zda);
  EXPECT_TRUE(published().empty());
  state(0, 1, 1, 1);
  m_link.deliver(zda);
  EXPECT_EQ(published(), strings{zda});

  state(0, 2, 0, 1); // the last byte closes the input too
  m_link.deliver(zda);
  EXPECT_TRUE(published().empty());

  state(0, 1, 0, 0); // embedded display: the link closes
  EXPECT_FALSE(m_link.is_open());
  running();
  EXPECT_TRUE(m_link.is_open());
  EXPECT_EQ(m_link.opens, 2);
}

// While a record plays, the live input is closed: its sensors are not lost
// for that silence, so no loss (and no recovery after) is reported, while a
// silence of live work still is.
TEST_F(input, a_replay_does_not_make_the_live_sensors_lost) {
  running();
  m_link.deliver(zda);
  m_store.take();
  const auto messages = [&] {
    int count = 0;
    for (const auto& p : m_store.take())
      count += p.type == fourcc("MES1");
    return count;
  };
  const auto silence = [&](int seconds) {
    for (int i = 0; i < seconds; ++i)
      m_input->tick(1000);
  };
  state(1, 2, 0, 0);
  silence(30);
  EXPECT_EQ(messages(), 0) << "lost while a record played";
  state(0, 2, 0, 0);
  m_link.deliver(zda);
  EXPECT_EQ(messages(), 0) << "recovered from a loss never reported";
  silence(30);
  EXPECT_EQ(messages(), 1) << "a silence of live work";
}

TEST_F(input, only_valid_sentences_are_published) {
  running();
  m_link.deliver(
      "noise\r\n$GPZDA,172809.45,12,07,1996,00,00*62\r\n$GP\r\n$IIDBT,032.93,f,010.04,M,005.42,F\r\n");
  // Wrong checksum and a short candidate vanish; a sentence no sensor lists is still published.
  EXPECT_EQ(published(), strings{"$IIDBT,032.93,f,010.04,M,005.42,F\r\n"});

  const std::string garbage = "$GPXXX," + std::string(3000, '9');
  m_link.deliver(garbage + "\r\n" + zda);
  EXPECT_EQ(published(), strings{zda});
}

TEST_F(input, outputs_write_the_first_talkers_newest_sentence_once_per_period) {
  running();
  sentence_packet(L"SD", L"DBT", sd1);
  sentence_packet(L"TS", L"DBT", ts1);
  sentence_packet(L"SD", L"DBT", sd2);
  sentence_packet(L"SD", L"TPT", sentence("SDTPT,,M,,P,12.0,M"));
  m_input->tick(1000); // a period of 500 with ticks of 1000: every tick
  EXPECT_EQ(m_link.take_writes(), strings{sd2});
  m_input->tick(1000);
  EXPECT_TRUE(m_link.take_writes().empty());
  sentence_packet(L"TS", L"DBT", ts2);
  m_input->tick(1000);
  EXPECT_TRUE(m_link.take_writes().empty());
}

// The skipper's plotter was told a latitude of 99 59' and a depth of -1.5 m
// every second, relayed from the ship's bus, while the station's own input
// refused them; and the date of that RMC went on the screen.
TEST_F(input, what_the_input_refuses_gives_no_values_and_is_not_relayed) {
  m_input = std::make_unique<s_nmea_input>(); // reading the date and time from RMC
  m_input->configure(element(L"device", {{L"id", L"NMEA1"}},
                             {element(L"link", {{L"id", L"LINK1"}}),
                              element(L"nmea_in", {}, {sensor(L"Date", {L"RMC"}), sensor(L"Time", {L"RMC"})}),
                              element(L"nmea_out", {}, {sensor(L"Out", {L"RMC", L"DBT"})})}));
  m_link.add_ref();
  m_input->bind(&m_link);
  m_input->set_storage(&m_store, L"NMEA1");
  running();
  s_test::s_log_capture log;
  const std::string far_north = sentence("GPRMC,220516,A,9959.00,N,00042.24,W,1.0,23.8,311299,,");
  const std::string below_surface = sentence("IIDBT,,f,-1.5,M,,F");
  for (int second = 0; second < 3; ++second) {
    m_link.deliver(far_north + below_surface);
    // What the line brought goes round the store to the outputs, as it does
    // in the program.
    for (const auto& p : m_store.take()) {
      ASSERT_EQ(p.type, fourcc("NMA1")) << "a refused sentence gave " << p.type_text();
      s_test::s_fake_packet<s_data::s_nmea_message_struct> again(fourcc("NMA1"), p.sentence);
      m_store.deliver(&again);
    }
    m_input->tick(1000);
    EXPECT_TRUE(m_link.take_writes().empty());
  }
  EXPECT_EQ(log.count_lines("'GPRMC' sentence refused, its latitude is out of range"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("'IIDBT' sentence refused, its depth is out of range"), 1u) << log.text();
}

TEST_F(input, own_received_sentences_of_an_output_formatter_go_back_out) {
  running();
  m_link.deliver(mtw);
  auto puts = m_store.take();
  ASSERT_EQ(puts.size(), 1u);
  s_test::s_fake_packet<s_data::s_nmea_message_struct> own(fourcc("NMA1"), puts[0].sentence);
  m_store.deliver(&own);
  m_input->tick(500);
  EXPECT_EQ(m_link.take_writes(), strings{mtw});
}

TEST_F(input, outputs_wait_for_the_period_and_an_open_link) {
  start(2500);
  sentence_packet(L"SD", L"DBT", sd1);
  m_input->tick(1000);
  m_input->tick(1000);
  m_input->tick(1000); // 3000 >= 2500, but the link is not open
  EXPECT_TRUE(m_link.take_writes().empty());
  running();
  m_input->tick(1000);
  m_input->tick(1000);
  EXPECT_TRUE(m_link.take_writes().empty());
  m_input->tick(1000);
  EXPECT_EQ(m_link.take_writes(), strings{sd1});
}

// A chart plotter must not show recorded depths as live ones.
TEST_F(input, outputs_hold_while_the_station_replays) {
  running();
  sentence_packet(L"SD", L"DBT", sd1);
  state(1, 2, 0, 0); // a record starts: the live depth waiting is stale by its end
  sentence_packet(L"SD", L"DBT", sd2);
  for (int i = 0; i < 3; ++i)
    m_input->tick(1000);
  EXPECT_TRUE(m_link.take_writes().empty());
  EXPECT_TRUE(m_link.is_open());
  state(0, 2, 0, 0);
  m_input->tick(1000);
  EXPECT_TRUE(m_link.take_writes().empty()); // nothing recorded is left over
  sentence_packet(L"SD", L"DBT", sd2);
  m_input->tick(1000);
  EXPECT_EQ(m_link.take_writes(), strings{sd2});
}

// Bytes held when the input closed belong to another stream than those after
// it opens again.
TEST_F(input, input_starts_afresh_when_it_opens_again) {
  running();
  m_link.deliver("$GPZDA,172809.45,12");
  state(1, 2, 0, 0);
  state(0, 2, 0, 0);
  m_link.deliver(",07,1996,00,00\r\n" + mtw);
  EXPECT_EQ(published(), strings{mtw});

  m_link.deliver("$GPZDA,172809.45,12");
  state(0, 1, 0, 0); // the link closes
  running();         // and opens
  m_link.deliver(",07,1996,00,00\r\n" + mtw);
  EXPECT_EQ(published(), strings{mtw});

  m_link.deliver("$GPZDA,172809.45,12"); // a state that changes nothing keeps the bytes
  running();
  m_link.deliver(",07,1996,00,00\r\n");
  EXPECT_EQ(published(), strings{"$GPZDA,172809.45,12,07,1996,00,00\r\n"});
}

TEST_F(input, proprietary_sentences_are_published_without_talker_and_formatter) {
  running();
  const std::string garmin = sentence("PGRME,15.0,M,45.0,M,25.0,M");
  m_link.deliver(garmin);
  const auto puts = m_store.take();
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].sentence_text(), garmin);
  EXPECT_EQ(puts[0].sentence.talker, L"");
  EXPECT_EQ(puts[0].sentence.formatter, L"");
}

// What the line spoils is logged the first time, then counted once a minute,
// so a noisy line shows how noisy it is without flooding the log.
TEST_F(input, spoilt_input_is_logged_first_then_counted_once_a_minute) {
  s_test::s_log_capture log;
  running();
  const std::string bad_checksum = "$GPZDA,172809.45,12,07,1996,00,00*62\r\n";
  const std::string noise = "$GP\x81\x92Z,\x03\r\n";
  const std::string endless = "$" + std::string(3000, 'x');
  const std::string too_long = "$GPXXX," + std::string(1500, '7') + "\r\n";
  for (int i = 0; i < 5; ++i)
    m_link.deliver(bad_checksum + noise + endless + "\n" + too_long + zda);
  sentence_packet(L"SD", L"DBT", "AT+CMD\r\n");
  sentence_packet(L"SD", L"DBT", "AT+CMD\r\n");
  EXPECT_EQ(published(), strings(5, zda));
  const std::string warning = "|WARNING|\tNMEA device 'NMEA1': ";
  const char* firsts[] = {
      "'GPZDA' sentence with checksum 62 dropped, its bytes give 61",
      "10 bytes that form no sentence dropped (wrong baud rate?)",
      "no line end in 2048 bytes, 2048 bytes discarded",
      "sentence of 1509 bytes dropped, longer than 1024",
      "a sentence packet of 8 bytes is no well-formed sentence, not written out",
  };
  for (const char* line : firsts)
    EXPECT_EQ(log.count_lines(warning + line), 1u) << line << "\n" << log.text();
  EXPECT_EQ(log.count("more"), 0u) << log.text();

  m_input->tick(59000);
  EXPECT_EQ(log.count("more"), 0u) << log.text();
  m_input->tick(1000);
  const char* counts[] = {
      "|WARNING|\tNMEA device 'NMEA1': 4 more sentences with a wrong checksum dropped",
      "|WARNING|\tNMEA device 'NMEA1': 4 more lines that form no sentence dropped",
      "|WARNING|\tNMEA device 'NMEA1': 4 more times no line end, bytes discarded",
      "|WARNING|\tNMEA device 'NMEA1': 4 more over-long sentences dropped",
      "|WARNING|\tNMEA device 'NMEA1': 1 more sentence packets unfit to write out dropped",
  };
  for (const char* line : counts)
    EXPECT_EQ(log.count_lines(line), 1u) << line << "\n" << log.text();
  m_input->tick(120000); // nothing new: nothing more
  EXPECT_EQ(log.count("more"), 5u) << log.text();
  m_link.deliver(bad_checksum); // after a quiet minute, in full again
  EXPECT_EQ(log.count("sentence with checksum 62 dropped"), 2u) << log.text();
}

TEST_F(input, ticks_drive_the_loss_check) {
  running();
  m_link.deliver(zda);
  m_store.take();
  for (int s = 0; s < 8; ++s)
    m_input->tick(1000);
  strings messages;
  for (const auto& p : m_store.take())
    messages.push_back(p.type_text() + " " + std::to_string(p.message.code));
  EXPECT_EQ(messages, strings{"MES1 31"});
}

TEST_F(input, destruction_unsubscribes_and_lets_go_of_the_link) {
  running();
  EXPECT_EQ(m_store.listeners.size(), 2u); // "SSS1" and, with outputs, "NMA1"
  EXPECT_EQ(m_link.ref_count(), 2);
  m_input.reset();
  EXPECT_TRUE(m_store.listeners.empty());
  EXPECT_FALSE(m_link.is_open());
  EXPECT_EQ(m_link.ref_count(), 1);
  EXPECT_EQ(m_store.ref_count(), 1);
  m_link.deliver(zda); // nobody is hooked any more
  EXPECT_TRUE(m_store.take().empty());
}

TEST(input_alone, a_device_without_outputs_subscribes_only_to_the_state) {
  fake_store store;
  {
    s_nmea_input in;
    in.configure(element(L"device", {}, {element(L"nmea_in", {}, {sensor(L"Time", {L"ZDA"})})}));
    in.set_storage(&store, L"NMEA2");
    ASSERT_EQ(store.listeners.size(), 1u);
    EXPECT_EQ(store.listeners[0].type, fourcc("SSS1"));
    EXPECT_EQ(store.listeners[0].mask, 0xFFFFFFFFu);
    in.tick(100000); // no link, no outputs: nothing to do
  }
  EXPECT_TRUE(store.listeners.empty());
}

TEST_F(input, receiving_allocates_nothing_per_sentence) {
  if (!s_test::heap_counted())
    GTEST_SKIP() << "allocations are not counted under this build";
  // A store that takes nothing: what remains is the device's own receive path.
  struct s_null_store : fake_store {
    void put_data(uint32_t, const void*, uint32_t, int32_t) override {}
  } null_store;
  // The link outlives the input, which closes it when it goes.
  s_test::s_fake_link link;
  link.add_ref();
  s_nmea_input in;
  in.configure(element(L"device", {}, {element(L"nmea_in", {}, {sensor(L"Time", {L"ZDA"})})}));
  in.bind(&link);
  in.set_storage(&null_store, L"NMEA1");
  s_data::s_server_state_struct running_state;
  running_state.last_byte = 0;
  s_test::s_fake_packet<s_data::s_server_state_struct> sss1(fourcc("SSS1"), running_state);
  null_store.deliver(&sss1);
  std::string block;
  for (int i = 0; i < 20; ++i)
    block += zda + mtw;
  std::vector<unsigned char> bytes(block.begin(), block.end());
  link.get_delegate()->invoke(bytes.data(), static_cast<unsigned>(bytes.size()), 0); // warm up
  const uint64_t before = s_test::heap_allocations();
  for (int i = 0; i < 10; ++i)
    link.get_delegate()->invoke(bytes.data(), static_cast<unsigned>(bytes.size()), 0);
  EXPECT_EQ(s_test::heap_allocations(), before);
}

// The three threads that enter a running device, at once (for the TSan run).
TEST_F(input, receive_dispatch_and_housekeeping_threads_together) {
  running();
  std::atomic<bool> go{true};
  std::thread receive([&] {
    for (int i = 0; i < 300; ++i)
      m_link.deliver(zda + mtw);
    go = false;
  });
  std::thread dispatch([&] {
    while (go) {
      sentence_packet(L"SD", L"DBT", sd1);
      state(0, 2, 0, 0);
    }
  });
  std::thread housekeeping([&] {
    while (go)
      m_input->tick(1000);
  });
  receive.join();
  dispatch.join();
  housekeeping.join();
  size_t sentences = 0;
  for (const auto& p : m_store.take())
    sentences += p.type == fourcc("NMA1");
  EXPECT_EQ(sentences, 600u);
}

namespace {

// A device whose sensors read position from RMC, speed and course from VTG and
// the water temperature from MTW.
std::unique_ptr<s_nmea_input> ship_data_input(fake_store& store, s_test::s_fake_link& link) {
  auto device = std::make_unique<s_nmea_input>();
  device->configure(element(L"device", {{L"id", L"NMEA1"}},
                            {element(L"link", {{L"id", L"LINK1"}}),
                             element(L"nmea_in", {},
                                     {sensor(L"Coordinates", {L"RMC"}), sensor(L"Speed", {L"VTG"}),
                                      sensor(L"Heading", {L"VTG"}), sensor(L"Tmp. Water", {L"MTW"})})}));
  link.add_ref();
  device->bind(&link);
  device->set_storage(&store, L"NMEA1");
  s_data::s_server_state_struct running;
  running.state = 0;
  running.mode = 2;
  running.remote = 0;
  running.last_byte = 0;
  s_test::s_fake_packet<s_data::s_server_state_struct> state(fourcc("SSS1"), running);
  store.deliver(&state);
  return device;
}

} // namespace

// A value outside what its quantity can be is refused with a warning naming
// the sentence, however good its checksum, and the sentence gives none of
// its values (a course beside a refused speed is not taken either); the
// edges of each range and a water temperature of 0.0 are readings.
TEST(input_ranges, absurd_values_are_refused_and_edge_values_taken) {
  struct s_row {
    const char* body;
    const char* published; // the packets the sensors publish, in order
    double value;          // the speed, course or temperature published first
    const char* refused;   // the warning's end; null: none
  };
  const s_row rows[] = {
      {"YXMTW,0.0,C", "TPW1", 0.0, nullptr},
      {"YXMTW,-1.8,C", "TPW1", -1.8, nullptr},
      {"YXMTW,,C", "", 0, nullptr},
      {"YXMTW,999999.9,C", "", 0, "'YXMTW' sentence refused, its water temperature is out of range"},
      {"YXMTW,-40.0,C", "", 0, "'YXMTW' sentence refused, its water temperature is out of range"},
      {"GPVTG,0.0,T,,M,0.0,N,0.0,K,A", "SPD1 HDG1", 0.0, nullptr},
      {"GPVTG,359.9,T,,M,12.5,N,23.2,K,A", "SPD1 HDG1", 12.5, nullptr},
      {"GPVTG,-5.0,T,,M,12.5,N,23.2,K,A", "", 0, "'GPVTG' sentence refused, its course is out of range"},
      {"GPVTG,360.1,T,,M,12.5,N,23.2,K,A", "", 0, "'GPVTG' sentence refused, its course is out of range"},
      {"GPVTG,45.0,T,,M,-3.0,N,23.2,K,A", "", 0, "'GPVTG' sentence refused, its speed is out of range"},
      {"GPVTG,45.0,T,,M,5000,N,23.2,K,A", "", 0, "'GPVTG' sentence refused, its speed is out of range"},
      {"GPRMC,123519,A,9100.000,N,01131.000,E,,,230394,,", "", 0,
       "'GPRMC' sentence refused, its latitude is out of range"},
      {"GPRMC,123519,A,4807.038,N,18100.000,E,,,230394,,", "", 0,
       "'GPRMC' sentence refused, its longitude is out of range"},
      {"GPRMC,123519,A,7100.000,N,02000.000,E,,,230394,,", "POS1", 0, nullptr},
  };
  for (const s_row& r : rows) {
    SCOPED_TRACE(r.body);
    s_test::s_log_capture log;
    fake_store store;
    s_test::s_fake_link link;
    const auto device = ship_data_input(store, link);
    link.deliver(sentence(r.body));
    std::string published;
    double first = -1;
    for (const auto& p : store.take()) {
      if (p.type == fourcc("NMA1") || p.type == fourcc("MES1")) // the sentence, a sensor's first value
        continue;
      published += (published.empty() ? "" : " ") + p.type_text();
      if (first != -1)
        continue;
      if (p.type == fourcc("TPW1"))
        first = p.temperature.temperature;
      else if (p.type == fourcc("SPD1"))
        first = p.speed.speed;
      else if (p.type == fourcc("HDG1"))
        first = p.heading.course;
      else
        first = 0;
    }
    EXPECT_EQ(published, r.published);
    if (!published.empty()) {
      EXPECT_DOUBLE_EQ(first, r.value);
    }
    if (r.refused) {
      EXPECT_EQ(log.count_lines(std::string("|WARNING|\tNMEA device 'NMEA1': ") + r.refused), 1u)
          << log.text();
      link.deliver(sentence(r.body));
      EXPECT_EQ(log.count("out of range"), 1u) << "counted, not written again\n" << log.text();
    } else {
      EXPECT_EQ(log.count("out of range"), 0u) << log.text();
    }
  }
}

// Each sentence and quantity refused is named when it is first refused,
// however many refusals of others came within the minute; its repeats are
// counted on a line of their own. Beyond the pairs told apart (talkers come
// from outside), the refusals are counted together.
TEST(input_ranges, each_refused_sentence_and_quantity_is_named_the_first_time) {
  s_test::s_log_capture log;
  fake_store store;
  s_test::s_fake_link link;
  const auto device = ship_data_input(store, link);
  const std::string latitude = "GPRMC,123519,A,9100.000,N,01131.000,E,,,230394,,";
  const std::string longitude = "GPRMC,123519,A,4807.038,N,18100.000,E,,,230394,,";
  const std::string speed = "GPVTG,45.0,T,,M,-3.0,N,23.2,K,A";
  const std::string course_and_speed = "IIVTG,360.1,T,,M,5000,N,23.2,K,A";
  const std::string temperature = "YXMTW,999999.9,C";
  for (const std::string& body :
       {latitude, latitude, speed, latitude, longitude, speed, course_and_speed, temperature, temperature}) {
    link.deliver(sentence(body));
    device->tick(1000);
  }
  const std::string refused = "|WARNING|\tNMEA device 'NMEA1': ";
  for (const char* named : {"'GPRMC' sentence refused, its latitude is out of range",
                            "'GPRMC' sentence refused, its longitude is out of range",
                            "'GPVTG' sentence refused, its speed is out of range",
                            "'IIVTG' sentence refused, its course is out of range",
                            "'IIVTG' sentence refused, its speed is out of range",
                            "'YXMTW' sentence refused, its water temperature is out of range"})
    EXPECT_EQ(log.count_lines(refused + named), 1u) << named << "\n" << log.text();
  EXPECT_EQ(log.count("out of range"), 6u) << "the repeats wait for the minute\n" << log.text();

  device->tick(60000);
  EXPECT_EQ(log.count("its latitude is out of range (2 times since the last line)"), 1u) << log.text();
  EXPECT_EQ(log.count("its speed is out of range ("), 1u) << "the GPVTG speed's repeat\n" << log.text();
  EXPECT_EQ(log.count("its water temperature is out of range ("), 1u) << log.text();
  EXPECT_EQ(log.count("out of range"), 9u) << log.text();

  // Talkers without end: the pairs beyond those told apart share a count.
  for (int talker = 0; talker < 40; ++talker) {
    std::string body = temperature;
    body[0] = char('A' + talker / 26); // never "P": a proprietary sentence
    body[1] = char('A' + talker % 26);
    link.deliver(sentence(body));
  }
  device->tick(60000);
  // Six pairs were known: ten more named, then the first of the rest.
  EXPECT_EQ(log.count("sentence refused"), 9u + (s_refusal_log::kinds - 6) + 1) << log.text();
  EXPECT_EQ(log.count("NMEA device 'NMEA1': 29 more sentences with a value out of range refused"), 1u)
      << log.text();
}

// A stranger on the ship's LAN sends ship data from his own address: a LAN
// link takes only the sender its filter names, or the host it sends to; one
// that names neither is said when it is bound and takes nothing.
TEST(input_on_lan, ship_data_is_taken_only_from_the_links_sender) {
  const std::string rmc = sentence("GPRMC,220516,A,5133.82,N,00042.24,W,173.8,231.8,130694,004.2,W");
  const unsigned gps = 0x0701A8C0;      // 192.168.1.7, first octet lowest: 117549248
  const unsigned plotter = 0x0901A8C0;  // 192.168.1.9
  const unsigned stranger = 0x6601A8C0; // 192.168.1.102
  struct s_case {
    const char* what;
    const wchar_t* filter;
    const wchar_t* destination;
    std::vector<unsigned> taken;
    bool said_at_binding;
  };
  const s_case cases[] = {
      {"the GPS as the sender filter", L"117549248", L"192.168.1.9", {gps, plotter}, false},
      {"filter 0, sending to the plotter", L"0", L"192.168.1.9", {plotter}, false},
      {"filter 0, sending to everyone", L"0", L"255.255.255.255", {}, true},
      {"filter 0, no destination", L"0", L"0.0.0.0", {}, true},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    s_test::s_log_capture log;
    fake_store store;
    s_test::s_fake_link link;
    const s_link_entry entry{L"LINK1", c.filter,
                             std::wstring(L"enable_listen:1;enable_send:1;dst:") + c.destination +
                                 L";proto:udp;port_listen:40600;port_send:40600;"};
    link.configure(&entry);
    {
      const auto in = ship_data_input(store, link);
      EXPECT_EQ(log.count("names no sender to take"), c.said_at_binding ? 1u : 0u) << log.text();
      for (const unsigned from : {stranger, gps, plotter}) {
        link.deliver(rmc, from);
        const bool taken = std::find(c.taken.begin(), c.taken.end(), from) != c.taken.end();
        size_t times = 0;
        for (const auto& put : store.take())
          times += put.type == fourcc("POS1") || put.type == fourcc("NMA1");
        EXPECT_EQ(times, taken ? 2u : 0u) << "from " << std::hex << from;
      }
    }
    EXPECT_EQ(log.count("datagram from 192.168.1.102 dropped, not the sender of link 'LINK1'"), 1u)
        << log.text();
  }
}
