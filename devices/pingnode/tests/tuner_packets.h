#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "shared/fourcc.h"
#include "shared/i_packet.h"
#include "shared/i_storage_packets.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"

namespace s_core::s_test {

// Copies of the packets a sounder tuner produced, by type.
struct s_tuner_seen {
  std::vector<s_data::s_search_sounder_struct> searches;  // "SSN1"
  std::vector<s_data::s_chgset_sounder_struct> changes;   // "SCN1"
  std::vector<s_data::s_id_sn_sounder_struct> identities; // "SIS1"
  std::vector<s_data::s_cfg_sounder_struct> configs;      // "CFS1"
  std::vector<s_data::s_message_struct> messages;         // "MES1"
  unsigned others = 0;
};

// Collects them from a store's delivery (as a listener) or straight from
// put_data (through take), on any thread.
class s_tuner_packets final : public s_proto::i_listener_event_packet {
public:
  void on_packet(s_proto::i_packet* packet) override { take(packet->get_type(), packet->get_data()); }

  void take(uint32_t type, const void* data) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (type == fourcc("SSN1"))
      m_seen.searches.push_back(*static_cast<const s_data::s_search_sounder_struct*>(data));
    else if (type == fourcc("SCN1"))
      m_seen.changes.push_back(*static_cast<const s_data::s_chgset_sounder_struct*>(data));
    else if (type == fourcc("SIS1"))
      m_seen.identities.push_back(*static_cast<const s_data::s_id_sn_sounder_struct*>(data));
    else if (type == fourcc("CFS1"))
      m_seen.configs.push_back(*static_cast<const s_data::s_cfg_sounder_struct*>(data));
    else if (type == fourcc("MES1"))
      m_seen.messages.push_back(*static_cast<const s_data::s_message_struct*>(data));
    else
      ++m_seen.others;
    m_changed.notify_all();
  }

  s_tuner_seen seen() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_seen;
  }

  // Waits until the predicate holds for what was seen; false on time-out.
  template <class P> bool wait(P done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] { return done(m_seen); });
  }

private:
  mutable std::mutex m_lock;
  mutable std::condition_variable m_changed;
  s_tuner_seen m_seen;
};

} // namespace s_core::s_test
