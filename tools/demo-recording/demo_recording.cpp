/*
 * Writes a demo record file offline from simulated data. echo_group_of finds, in a device
 * configuration, the first recorder group whose rules take echo-line packets. write_demo_recording
 * opens a record file for that group, makes one simulated transceiver per requested entry over a
 * shared sea scene and ship track, then walks pings and once-a-second ship fixes in time order
 * until the requested length. Every packet passes through s_writer_sink, and the stamp_at lambda
 * moves both the packet timestamp and the file's clock, so the file's times follow simulated time
 * rather than the wall clock.
 */
#include "tools/demo-recording/demo_recording.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "config/s_config.h"
#include "devices/nmea/nmea_decode.h"
#include "devices/nmea/s_nmea_sentence.h"
#include "devices/pingnode/frame_random.h"
#include "devices/pingnode/s_echo_receiver.h"
#include "devices/pingnode/s_sounder_control.h"
#include "devices/pingnode/transceiver_type.h"
#include "devices/recorder/s_record_file.h"
#include "platform/utf16.h"
#include "protocol/timestamp.h"
#include "shared/i_packet.h"
#include "shared/packet_types.h"
#include "tools/sim/nmea_sentences.h"
#include "tools/sim/ping_lines.h"
#include "tools/sim/sea_scene.h"
#include "tools/sim/ship_track.h"

namespace s_core::s_sim {

using namespace s_devices::s_ktrb_network;
namespace types = s_proto::packet_type;

namespace {

// The ranges the recording sounds at: every bottom and surface of the sea
// lies within them.
constexpr uint16_t sounder_range_m = 100, trawl_up_m = 100, trawl_down_m = 30;
// Metres a second; ping_period uses it to turn the ranges into the time between pings.
constexpr double sound_velocity = 1500;

struct s_releaser {
  void operator()(i_ref* p) const { p->release(); }
};

// Hands every packet to the writer, stamped with the run's clock.
class s_writer_sink final : public i_echo_sink {
public:
  explicit s_writer_sink(s_file_v_1::s_record_file& file) : m_file(file) {}
  // The protocol time for the next put; stamp_at sets it before every event.
  uint64_t timestamp = 0;

  void put(uint32_t type, const void* payload, uint32_t size, int32_t tag) override {
    std::unique_ptr<s_proto::i_packet, s_releaser> packet(
        s_proto::create_packet(type, timestamp, payload, uint16_t(size)));
    // A packet that cannot be made is dropped without a trace.
    if (!packet)
      return;
    packet->set_tag(tag);
    m_file.on_packet(packet.get());
    // The writer drops what its queue cannot hold, as a live recorder must;
    // written offline, each packet waits for its turn instead.
    m_file.wait_written();
  }
  using i_echo_sink::put;

private:
  s_file_v_1::s_record_file& m_file;
};

// One transceiver as the display's sounder device sees it: its configuration
// record, the settings it was sent, and the receive path its frames take.
class s_recorded_transceiver final : private i_sounder_rx_owner {
public:
  s_recorded_transceiver(const s_sim_transceiver& t, const s_sea_scene& sea, uint64_t seed)
      : m_transceiver(t), m_lines(sea, seed + t.identity.serial), m_receiver(m_random) {
    const s_test::s_fake_identity& id = t.identity;
    m_config.source_id = t.id;
    m_config.serial_number = id.serial;
    decode_type_code(m_config, id.type_code);
    m_config.hf_frequency = id.hf_freq;
    m_config.lf_frequency = id.lf_freq;
    decode_trawl_type(m_config, id.trawl_word);
    m_config.version = id.version;
    m_config.crc = id.crc;
    // A nonzero sha marks a thermistor: its coefficients go both into the configuration record and
    // into the trailer decoder, which decodes water temperature with them.
    if (t.sha != 0) {
      m_config.sensor_type = 1;
      m_config.sha = t.sha;
      m_config.shb = t.shb;
      m_config.shc = t.shc;
      m_receiver.trailer_decoder().set_thermistor(t.sha, t.shb, t.shc);
    }

    s_settings_body& settings = m_receiver.history().current();
    // A sounder pings in mode 2 at sounder_range_m on both channels; a trawl sonar uses mode 0,
    // trawl_up_m upward and trawl_down_m downward.
    settings[body::ping_mode] = t.kind == e_sim_kind::sounder ? 2 : 0;
    put_le16(&settings[body::ch0_range], t.kind == e_sim_kind::sounder ? sounder_range_m : trawl_up_m);
    put_le16(&settings[body::ch1_range], sounder_range_m);
    if (t.kind == e_sim_kind::trawl) {
      settings[body::ch0_tvg] = 2; // up and down in turn
      put_le16(&settings[body::lower_range], trawl_down_m);
    }
    m_receiver.history().stamp(settings);
    // ping_period's value is divided by 1000 to give seconds; until then the period is 0.2 s.
    m_period_s = ping_period(settings, m_config.trawl_type, sound_velocity) / 1000.0;
  }

  const s_data::s_cfg_sounder_struct& config() const { return m_config; }
  double next_ping_s() const { return m_next_s; }

  // The ping due now, through the receive path into the sink.
  void ping(i_echo_sink& sink) {
    // The line is built from the settings the receiver holds, and its trailer carries their
    // sequence, so the receive path sees a frame that matches the settings it was sent.
    const s_settings_body settings = m_receiver.history().current();
    m_lines.make(m_transceiver, settings, {m_next_s, m_pings}, m_line);
    m_line.trailer.sequence = settings[body::sequence];
    const s_rx_context context{true, m_transceiver.kind == e_sim_kind::sounder, m_config};
    // The frame is cut into datagrams of at most 1400 bytes and fed one by one through the
    // receiver, as they would arrive from the network.
    for (const auto& datagram : s_test::split_datagrams(s_test::write_echo_frame(m_line), 1400))
      m_receiver.on_datagram(datagram.data(), datagram.size(), context, *this, sink);
    ++m_pings;
    // With a 0.2 s period, pings fall at 0, 0.2, 0.4 s and so on.
    m_next_s += m_period_s;
  }
  // The ping due now is never made: the transceiver is down.
  void skip() { m_next_s += m_period_s; }

private:
  // Nothing answers offline, so replies and echo-frame notices need no handling.
  void on_reply(const s_exchange_cmd&) override {}
  void on_echo_frame(uint8_t) override {}

  const s_sim_transceiver m_transceiver;
  s_ping_lines m_lines;
  s_frame_random m_random;
  s_echo_receiver m_receiver;
  s_data::s_cfg_sounder_struct m_config;
  s_test::s_fake_echo_line m_line;
  double m_period_s = 0.2;
  double m_next_s = 0;
  unsigned m_pings = 0;
};

// The ship's sentences of one second, as the NMEA device publishes them.
void record_ship_data(const s_ship_fix& fix, i_echo_sink& sink) {
  // Sentences with a bad header or invalid fields are skipped. Position, time and date come only
  // from RMC; speed, heading and water temperature come from any sentence that decodes them.
  for (const std::string& text : ship_sentences(fix)) {
    s_nmea::s_nmea_sentence s;
    bool valid = false;
    if (!s.parse_header(text.data(), unsigned(text.size())))
      continue;
    s.parse_fields(text.data(), unsigned(text.size()), valid);
    if (!valid)
      continue;
    s_data::s_position_struct position;
    s_data::s_time_struct time;
    s_data::s_date_struct date;
    s_data::s_speed_struct speed;
    s_data::s_heading_struct course;
    s_data::s_temperature_struct water;
    if (s.formatter() == "RMC" && s_nmea::decode_position(s, position))
      sink.put(types::pos1, position, 0);
    if (s.formatter() == "RMC" && s_nmea::decode_time(s, time))
      sink.put(types::tme1, time, 0);
    if (s.formatter() == "RMC" && s_nmea::decode_date(s, date))
      sink.put(types::dat1, date, 0);
    if (s_nmea::decode_speed(s, speed))
      sink.put(types::spd1, speed, 0);
    if (s_nmea::decode_heading(s, course))
      sink.put(types::hdg1, course, 0);
    if (s_nmea::decode_water_temperature(s, water))
      sink.put(types::tpw1, water, 0);
  }
}

bool silent(const s_recording_request& request, size_t transceiver, double at_s) {
  return std::any_of(request.silences.begin(), request.silences.end(), [&](const s_silence& s) {
    // The silence covers the half-open interval from from_s up to to_s for that transceiver index.
    return s.transceiver == transceiver && at_s >= s.from_s && at_s < s.to_s;
  });
}

} // namespace

bool echo_group_of(const std::wstring& base, const std::wstring& file, s_recorder::s_group_config& group,
                   std::string& error) {
  std::unique_ptr<s_config, s_releaser> config(new s_config(base.c_str()));
  // The config object is released, not deleted, on both return paths.
  if (!config->load_configuration(file.c_str())) {
    error = "cannot read the configuration '" + s_platform::to_utf8(base + file) + "'";
    return false;
  }
  uint32_t sc = 0, mask = 0;
  // sc is the packet id of echo lines; the first recorder group in a recorder.dev device group
  // with any rule matching it is returned.
  s_recorder::packet_id_rule(L"SC", sc, mask);
  for (const auto& devices : config->data().device_groups) {
    if (std::filesystem::path(devices.module).filename() != "recorder.dev")
      continue;
    for (const auto& device : devices.devices)
      for (const auto& candidate : s_recorder::read_recorder_config(device.node))
        for (const auto& rule : candidate.record_rules)
          if (rule.matches(sc)) {
            group = candidate;
            return true;
          }
  }
  error = "no recorder group of the configuration records echo lines";
  return false;
}

std::wstring write_demo_recording(const s_recorder::s_group_config& group, const std::wstring& folder,
                                  const s_recording_request& request, std::string& error) {
  // The record file's clock lambda reads `now` by reference, so stamp_at sets the time the file
  // sees for each packet.
  std::tm now = request.start;
  const std::tm first = request.start;
  s_file_v_1::s_record_file file(group, [&now] { return now; });
  file.set_enabled(true);
  file.start_record(folder);
  const std::wstring name = file.file_name();
  // An empty name means start_record produced no file in the folder.
  if (name.empty()) {
    error = "cannot make a record file in '" + s_platform::to_utf8(folder) + "'";
    return {};
  }
  const s_sea_scene sea(request.seed);
  s_ship_track track(request.seed);
  std::vector<std::unique_ptr<s_recorded_transceiver>> transceivers;
  for (const s_sim_transceiver& t : request.transceivers)
    transceivers.push_back(std::make_unique<s_recorded_transceiver>(t, sea, request.seed));

  std::tm start_tm = first;
  // mktime reads the time as local time and may normalise its argument, hence the copy.
  const auto start = std::chrono::system_clock::from_time_t(std::mktime(&start_tm));
  s_writer_sink sink(file);
  // Moves both clocks to t seconds after start: at t = 1.5 the packet stamp is start plus 1.5 s,
  // while `now` holds local time to the whole second.
  const auto stamp_at = [&](double t) {
    const auto at = start + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                std::chrono::duration<double>(t));
    sink.timestamp = s_proto::protocol_time(at);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    localtime_r(&seconds, &now);
  };
  // The connect reports, kept by the writer as its initial packets.
  stamp_at(0);
  // Every configuration packet is stamped at time 0, ahead of any ping or fix.
  for (const auto& t : transceivers)
    sink.put(types::cfs1, t->config(), 0);
  // Pings and fixes in the order of their time.
  double next_fix_s = 0;
  for (;;) {
    // The transceiver due soonest; on a tie min_element keeps the earlier one in the request's
    // order.
    auto due = std::min_element(transceivers.begin(), transceivers.end(), [](const auto& a, const auto& b) {
      return a->next_ping_s() < b->next_ping_s();
    });
    // With no transceivers only fixes remain, once a second.
    const double ping_s = due == transceivers.end() ? next_fix_s : (*due)->next_ping_s();
    const double t = std::min(ping_s, next_fix_s);
    // The loop ends at the first event at or past the length: with 10 seconds, fixes fall at 0
    // through 9 and nothing at 10.
    if (t >= request.seconds)
      break;
    stamp_at(t);
    // A fix wins a tie with a ping, so at 0 s the ship's data comes before the first echoes.
    if (next_fix_s <= ping_s) {
      // The track moves by the time since its last advance, one second per fix after the first.
      track.advance(next_fix_s - track.elapsed());
      // Fix times are whole seconds after the start.
      const auto at = std::chrono::system_clock::to_time_t(start) + std::time_t(next_fix_s);
      record_ship_data(track.fix(sea, at), sink);
      next_fix_s += 1;
    } else if (silent(request, size_t(due - transceivers.begin()), ping_s)) {
      (*due)->skip();
    } else {
      (*due)->ping(sink);
    }
  }
  // The last stamp sets the file's end time to exactly the requested length before the file is
  // closed.
  stamp_at(request.seconds); // the file's end time
  file.close_file();
  return name;
}

} // namespace s_core::s_sim
