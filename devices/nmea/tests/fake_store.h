/*
 * Records a copy of each packet put into it, so a test can check what a device published and in
 * what order. put_data stores one s_put per call under a mutex, which lets receive, dispatch and
 * tick threads put at once. take hands the collected puts over and empties the list, and
 * take_summary turns the same list into short strings. Delivering packets to listeners is left to
 * the s_listening_store base.
 */
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "shared/fourcc.h"
#include "shared/i_packet.h"
#include "shared/i_storage_packets.h"
#include "shared/s_data_navigation.h"
#include "tests/support/listening_store.h"

// A packet store that keeps a copy of everything put into it.
class fake_store : public s_core::s_test::s_listening_store {
public:
  // Has one field for each packet type put_data knows. Only the field that matches type is copied
  // in; the others stay default-constructed.
  struct s_put {
    uint32_t type;
    s_core::s_data::s_position_struct position;
    s_core::s_data::s_time_struct time;
    s_core::s_data::s_date_struct date;
    s_core::s_data::s_speed_struct speed;
    s_core::s_data::s_heading_struct heading;
    s_core::s_data::s_temperature_struct temperature;
    s_core::s_data::s_message_struct message;
    s_core::s_data::s_nmea_message_struct sentence;

    std::string type_text() const { return s_core::fourcc_text(type); }
    std::string sentence_text() const {
      return std::string(sentence.sentence.data, sentence.sentence.data + sentence.sentence.count);
    }
  };

  // Any type not listed fails the test but is still recorded with its type alone. A tag other than
  // 0 is also a test failure.
  void put_data(uint32_t type, const void* data, uint32_t size, int32_t tag) override {
    using namespace s_core;
    std::lock_guard<std::mutex> hold(m_lock);
    s_put p;
    p.type = type;
    switch (type) {
    case fourcc("POS1"): p.position = copy<s_data::s_position_struct>(data, size); break;
    case fourcc("TME1"): p.time = copy<s_data::s_time_struct>(data, size); break;
    case fourcc("DAT1"): p.date = copy<s_data::s_date_struct>(data, size); break;
    case fourcc("SPD1"): p.speed = copy<s_data::s_speed_struct>(data, size); break;
    case fourcc("HDG1"): p.heading = copy<s_data::s_heading_struct>(data, size); break;
    case fourcc("TPW1"): p.temperature = copy<s_data::s_temperature_struct>(data, size); break;
    case fourcc("MES1"): p.message = copy<s_data::s_message_struct>(data, size); break;
    case fourcc("NMA1"): p.sentence = copy<s_data::s_nmea_message_struct>(data, size); break;
    default: ADD_FAILURE() << "unexpected type " << fourcc_text(type);
    }
    EXPECT_EQ(tag, 0);
    m_puts.push_back(p);
  }

  std::vector<s_put> take() {
    std::lock_guard<std::mutex> hold(m_lock);
    // Swapping in an empty vector means each put is returned by exactly one take, so consecutive
    // takes see only what arrived in between.
    return std::exchange(m_puts, {});
  }

  // "MES1 31+" for a recovery of code 31, "MES1 31-" for its loss; other types by name.
  std::vector<std::string> take_summary() {
    std::vector<std::string> out;
    for (const s_put& p : take()) {
      if (p.type != s_core::fourcc("MES1")) {
        out.push_back(p.type_text());
        continue;
      }
      // A set condition_cleared flag is written as "+" and a missing one as "-". For example, code
      // 31 with the flag set gives "MES1 31+".
      const bool cleared = p.message.flags & s_core::s_data::s_message_struct::condition_cleared;
      out.push_back("MES1 " + std::to_string(p.message.code) + (cleared ? "+" : "-"));
    }
    return out;
  }

private:
  // The packet's size must equal sizeof(T), so a put that carries the wrong struct for its fourcc
  // fails the test.
  template <class T> static T copy(const void* data, uint32_t size) {
    EXPECT_EQ(size, sizeof(T));
    return *static_cast<const T*>(data);
  }

  // Guards m_puts, since puts and takes can come from different threads.
  std::mutex m_lock;
  std::vector<s_put> m_puts;
};
