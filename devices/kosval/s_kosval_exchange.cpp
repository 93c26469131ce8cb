/*
 * Keeps the bridge exchange's state between packets. on_server_state records the local and remote
 * gates and the mode, and reports whether to switch links and whether to send a new state frame.
 * on_data sends marks straight back in embedded mode and otherwise merges data into the navigation
 * and sounder blocks while the send gate is open. Each bit in a block's mask marks a field that
 * has a fresh value. tick counts time toward a send period, and take_blocks turns the blocks with
 * fresh values into frames and clears their masks.
 */
#include "devices/kosval/s_kosval_exchange.h"

#include "shared/packet_types.h"
#include "shared/s_data_navigation.h"

namespace s_core::s_devices::s_kosval {
namespace {

// Mode values from the state packet; any other value is recorded but neither switches links nor
// changes m_periodic.
constexpr uint32_t mode_embedded = 1;
constexpr uint32_t mode_standalone = 2;
constexpr uint32_t state_replaying = 1;

// Where the temperature of a "TPW1" came from.
constexpr uint32_t from_nmea = 0, from_thermistor = 1, from_trawl_sensor = 2;

template <class T> const T& as(const void* payload) {
  return *static_cast<const T*>(payload);
}

// Only a mask that already has a fresh field gets the replayed bit, so a block with nothing new
// still looks empty.
void mark_replayed(uint8_t& mask) {
  if (mask)
    mask |= replayed_bit;
}

} // namespace

s_state_step s_kosval_exchange::on_server_state(const s_data::s_server_state_struct& s) {
  s_state_step step;
  if (s.remote) {
    // A remote station's packet sets only its gate; state and mode come from this station's
    // packets alone.
    m_remote_gate = s.gate;
  } else {
    m_local_state = s.state;
    m_local_gate = s.gate;
    // A repeated mode does nothing, so only a change of mode switches links.
    if (s.mode != m_mode) {
      m_mode = s.mode;
      if (m_mode == mode_embedded || m_mode == mode_standalone) {
        step.switch_link = true;
        step.link = m_mode == mode_embedded ? e_link_choice::built_in : e_link_choice::external;
        m_periodic = m_mode == mode_embedded;
        if (!m_periodic)
          m_elapsed_ms = 0;
      }
    }
  }
  // While this station replays, its own gate counts; otherwise the gate of
  // the station it follows.
  const uint32_t playback_before = m_state.playback;
  const bool replaying = m_local_state == state_replaying;
  m_state.playback = replaying ? 1 : 0;
  const uint8_t gate = replaying ? m_local_gate : m_remote_gate;
  // A state frame goes out when the chosen gate or the playback flag changes; for example, a
  // remote packet with gate 1 while not replaying changes send_gate from 0 to 1 and sends it.
  if (gate != m_state.send_gate) {
    m_state.send_gate = gate;
    step.send_state = true;
  } else {
    step.send_state = m_state.playback != playback_before;
  }
  if (step.send_state)
    step.state = state_frame(m_state);
  return step;
}

bool s_kosval_exchange::on_data(uint32_t type, const void* payload, s_frame& mark) {
  // Outside embedded mode no data is taken, including marks.
  if (m_mode != mode_embedded || !payload)
    return false;
  if (type == s_proto::packet_type::rsp1.code) {
    const auto& m = as<s_data::s_request_set_point_struct>(payload);
    // A set-point packet whose store field is zero is dropped, not taken into a block.
    if (!m.store)
      return false;
    mark = mark_frame(m);
    return true;
  }
  // While the gate is closed, data is discarded, not kept for later.
  if (!m_state.send_gate)
    return false;
  take(type, payload);
  apply_mask_rules();
  return false;
}

// Each field overwrites its previous value and ORs its bit into the mask, so a later packet of the
// same type replaces an earlier one within a period.
void s_kosval_exchange::take(uint32_t type, const void* payload) {
  using namespace s_proto::packet_type;
  s_nav_block& n = m_navigation;
  s_sounder_block& s = m_sounder;
  // Live, the bridge keeps better time than the PC clock; a replay's time is
  // what the record holds, whatever its source.
  const bool live = m_state.playback == 0;
  if (type == tme1.code) {
    const auto& t = as<s_data::s_time_struct>(payload);
    // Live time or date with formatter "LOC" is skipped, leaving the bridge's own time in place.
    if (live && t.formatter == L"LOC")
      return;
    n.hour = t.hour, n.minute = t.minute, n.second = t.second;
    n.mask |= nav_bit::time;
  } else if (type == dat1.code) {
    const auto& d = as<s_data::s_date_struct>(payload);
    if (live && d.formatter == L"LOC")
      return;
    n.day = d.day, n.month = d.month, n.year = d.year;
    n.mask |= nav_bit::date;
  } else if (type == pos1.code) {
    const auto& p = as<s_data::s_position_struct>(payload);
    n.latitude = p.latitude, n.longitude = p.longitude;
    n.mask |= nav_bit::position;
  } else if (type == spd1.code) {
    n.speed = as<s_data::s_speed_struct>(payload).speed;
    n.mask |= nav_bit::speed;
  } else if (type == hdg1.code) {
    n.heading = as<s_data::s_heading_struct>(payload).course;
    n.mask |= nav_bit::heading;
  } else if (type == dph1.code) {
    const auto& d = as<s_data::s_depth_struct>(payload);
    // Depth that holds_depth rejects, or whose talker is neither "SD" nor "TS", is ignored.
    if (!s_data::holds_depth(d))
      return;
    if (d.talker == L"SD") {
      s.depth = d.depth;
      s.sounder_mask |= sounder_bit::depth;
      s.channel_mask |= channel_bit::sounder;
    } else if (d.talker == L"TS") {
      s.trawl_sensor_depth = d.depth;
      s.trawl_mask |= trawl_bit::sensor_depth;
      s.channel_mask |= channel_bit::trawl;
    }
  } else if (type == tpw1.code) {
    const auto& t = as<s_data::s_temperature_struct>(payload);
    // NMEA and thermistor readings share one field, so the last one wins, while both of their bits
    // can stay set.
    if (t.source_kind == from_nmea || t.source_kind == from_thermistor) {
      s.water_temperature = t.temperature;
      s.sounder_mask |=
          t.source_kind == from_nmea ? sounder_bit::nmea_temperature : sounder_bit::thermistor_temperature;
      s.channel_mask |= channel_bit::sounder;
    } else if (t.source_kind == from_trawl_sensor) {
      s.trawl_temperature = t.temperature;
      s.trawl_mask |= trawl_bit::temperature;
      s.channel_mask |= channel_bit::trawl;
    }
  } else if (type == tfi1.code) {
    const auto& c = as<s_data::s_catch_trawl_struct>(payload);
    for (int i = 0; i < 4; ++i)
      s.catch_sensors[i] = c.sensors[i];
    s.trawl_mask |= trawl_bit::catch_sensors;
    s.channel_mask |= channel_bit::trawl;
  } else if (type == tds1.code) {
    s.trawl_depth = as<s_data::s_trawl_depth_struct>(payload).depth;
    s.trawl_mask |= trawl_bit::depth;
    s.channel_mask |= channel_bit::trawl;
  }
}

// A replay sends whatever it shows, marked as replayed; live data only in
// the blocks the installation sends.
void s_kosval_exchange::apply_mask_rules() {
  if (m_state.playback == 1) {
    mark_replayed(m_navigation.mask);
    mark_replayed(m_sounder.sounder_mask);
    mark_replayed(m_sounder.trawl_mask);
    return;
  }
  // Live data from a block the installation does not send is cleared after every packet, so that
  // block never goes out.
  if (!m_navigation_on)
    m_navigation.mask = 0;
  if (!m_sounder_on)
    m_sounder.channel_mask = m_sounder.sounder_mask = m_sounder.trawl_mask = 0;
}

bool s_kosval_exchange::tick(uint32_t elapsed_ms) {
  if (!m_periodic)
    return false;
  // The sum is taken in 64 bits so it cannot wrap. For example, 999 then 1 reaches 1000 and is
  // due; anything past the period is dropped, not carried over.
  if (uint64_t(m_elapsed_ms) + elapsed_ms < send_period_ms) {
    m_elapsed_ms += elapsed_ms;
    return false;
  }
  m_elapsed_ms = 0;
  return true;
}

uint32_t s_kosval_exchange::take_blocks(s_frame (&frames)[2]) {
  uint32_t n = 0;
  // The navigation frame comes first. The sounder frame is gated on the channel mask alone.
  if (m_navigation.mask) {
    frames[n++] = navigation_frame(m_navigation);
    m_navigation.mask = 0;
  }
  if (m_sounder.channel_mask) {
    frames[n++] = sounder_frame(m_sounder);
    m_sounder.channel_mask = m_sounder.sounder_mask = m_sounder.trawl_mask = 0;
  }
  return n;
}

} // namespace s_core::s_devices::s_kosval
