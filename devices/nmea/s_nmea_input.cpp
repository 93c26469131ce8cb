/*
 * Reads one link's bytes into the sentence buffer, checks each candidate, offers it to the sensors
 * and publishes every valid sentence as an NMA1 packet lent from the work buffer. As a store
 * listener it takes state packets, which open or close the link and set the start and state gates,
 * and, when outputs are configured, sentence packets to write out. tick drives the clock, the
 * sensors' loss checks, the limiters' flushes and the periodic output writes. configure has to
 * come before set_storage, since set_storage subscribes to sentence packets only when outputs
 * already exist.
 */
#include "devices/nmea/s_nmea_input.h"

#include "links/ipwire/param_text.h"
#include "shared/delegates.h"
#include "shared/fourcc.h"
#include "shared/i_link.h"
#include "shared/i_packet.h"
#include "shared/s_data_sounder.h"
#include "shared/s_logger.h"
#include "shared/s_recieve_delegate.h"

namespace s_core::s_nmea {

using namespace s_core::s_logger;

namespace {

constexpr uint32_t all_bits = 0xFFFFFFFFu;
constexpr uint32_t type_state = fourcc("SSS1");
constexpr uint32_t type_sentence = fourcc("NMA1");

// Each byte becomes one character; short texts, so nothing is allocated.
void widen(std::string_view text, std::wstring& out) {
  out.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    out[i] = static_cast<unsigned char>(text[i]);
}

// A LAN link listens on a port of its own; the other kinds name no sender.
bool listens_on_lan(const s_link_entry* entry) {
  // True as soon as any link parameter has the key "port_listen"; a null entry gives false.
  bool listens = false;
  if (entry)
    s_io::for_each_param(entry->param, [&](const std::wstring& key, const std::wstring&) {
      listens = listens || key == L"port_listen";
    });
  return listens;
}

using receive_handler = tpl_s_methode_delegate_object3<s_nmea_input, unsigned char*, unsigned, unsigned>;

} // namespace

s_nmea_input::s_nmea_input() {
  // Published sentences are lent from the work buffer, never owned.
  m_message.sentence.data = m_work;
  m_message.sentence.capacity = 0;
}

// Listeners go first so no packet arrives during teardown. The link is then closed and unhooked,
// and the store is swapped to null before its release, so a late on_receive finds no store.
s_nmea_input::~s_nmea_input() {
  if (s_proto::i_storage_packets* store = m_store.load()) {
    store->remove_listener(type_state, this);
    if (m_outputs_enabled)
      store->remove_listener(type_sentence, this);
  }
  unbind();
  if (s_proto::i_storage_packets* store = m_store.exchange(nullptr))
    store->release();
  // The message no longer points into the work buffer once the device goes.
  m_message.sentence.data = nullptr;
  m_message.sentence.count = 0;
}

void s_nmea_input::configure(const s_config_node& device) {
  m_settings = read_nmea_settings(device);
  m_sensors.configure(m_settings);
  for (const std::wstring& formatter : m_settings.outputs)
    m_outputs.add_formatter(formatter);
}

// Any earlier link is closed and unhooked first. The peer is reset, so a link without an entry
// keeps the default peer.
void s_nmea_input::bind(s_io::i_link* link) {
  unbind();
  if (!link)
    return;
  m_link = link;
  m_peer = s_devices::s_link_peer();
  if (const s_link_entry* entry = m_link->get_entry())
    m_peer = s_devices::s_link_peer(*entry);
  if (listens_on_lan(m_link->get_entry()) && !m_peer.names_a_sender())
    log_f(
        L"NMEA device: link '%s' names no sender to take (sender filter 0, \"dst\" not one host's address): "
        L"ship data from the LAN is dropped",
        L"", 0, WARNING, m_settings.link_id.c_str());
  // unbind removes this handler by object and method.
  m_link->get_delegate()->add(new receive_handler(this, &s_nmea_input::on_receive));
}

void s_nmea_input::unbind() {
  if (!m_link)
    return;
  // Closed first, so the handler is not running while it is taken off.
  m_link->close();
  m_link->get_delegate()->remove(this, &s_nmea_input::on_receive);
  safe_release(m_link);
}

// Takes a store only once: null, or any store after the first, is ignored. The reference taken
// here is released in the destructor.
void s_nmea_input::set_storage(s_proto::i_storage_packets* store, const std::wstring& device_id) {
  if (!store || m_store.load())
    return;
  store->add_ref();
  m_device_id = device_id;
  // Subjects are set before the store is published, so the first warning lines already name the
  // device.
  for (s_devices::s_input_log_limiter* l : limiters())
    l->set_subject(device_id);
  m_out_of_range.set_subject(device_id);
  m_sensors.set_storage(store, device_id);
  // Stored after the sensors have their store: on_receive does nothing until m_store is set.
  m_store.store(store);
  store->add_listener(type_state, this, all_bits);
  if (!m_outputs.empty()) {
    m_outputs_enabled = true;
    store->add_listener(type_sentence, this, all_bits);
  }
}

void s_nmea_input::tick(uint32_t elapsed_ms) {
  // The clock moves first, so the flushes below see the current time.
  m_clock.advance(elapsed_ms);
  // While a record plays the live input is closed: that silence loses no
  // sensor.
  if (!m_state_gate.load())
    m_sensors.tick(elapsed_ms);
  for (s_devices::s_input_log_limiter* l : limiters())
    l->flush();
  m_out_of_range.flush();
  if (!m_outputs_enabled)
    return;
  m_since_output_ms += elapsed_ms;
  // Example: with an output period of 1000 ms and 100 ms ticks, pending sentences are written
  // every tenth tick. The count still restarts when replay or a closed link skips the write.
  if (m_since_output_ms < m_settings.out_period_ms)
    return;
  m_since_output_ms = 0;
  if (m_state_gate.load() || !m_link || !m_link->is_open())
    return;
  m_outputs.write_pending([this](const uint8_t* bytes, uint32_t size) { m_link->write(bytes, size); });
}

void s_nmea_input::on_receive(unsigned char* data, unsigned size, unsigned source) {
  // Input is dropped without a store, while either gate is closed, and for null data.
  if (!m_store.load() || m_start_gate.load() || m_state_gate.load() || !data)
    return;
  if (!m_peer.accepts(source)) {
    m_stranger.log_f(WARNING, L"NMEA device '%s': datagram from %s dropped, not the sender of link '%s'",
                     m_device_id.c_str(), s_devices::s_link_peer::sender_text(source).c_str(),
                     m_settings.link_id.c_str());
    return;
  }
  // Set by on_server_state when input opens again; exchange makes the clear happen once.
  if (m_restart_input.exchange(false))
    m_buffer.clear();
  m_buffer.consume(data, size, m_work, work_capacity,
                   [this](const uint8_t* bytes, int length) { on_sentence(bytes, length); });
  // Losses are reported once per received block, not once per sentence.
  const s_buffer_losses losses = m_buffer.take_losses();
  if (losses.any())
    report_losses(losses);
}

// Each loss kind goes through its own limiter, so one kind never hides the other.
void s_nmea_input::report_losses(const s_buffer_losses& losses) {
  if (losses.overflows)
    m_no_line_end.log_f(WARNING, L"NMEA device '%s': no line end in %u bytes, %u bytes discarded",
                        m_device_id.c_str(), s_buffer_nmea::capacity, losses.overflow_bytes);
  if (losses.too_long)
    m_too_long.log_f(WARNING, L"NMEA device '%s': sentence of %u bytes dropped, longer than %u",
                     m_device_id.c_str(), losses.longest, work_capacity);
}

void s_nmea_input::on_sentence(const uint8_t* bytes, int length) {
  const char* text = reinterpret_cast<const char*>(bytes);
  bool valid = false;
  // valid stays false when the header does not parse.
  if (m_sentence.parse_header(text, static_cast<unsigned>(length)))
    m_sentence.parse_fields(text, static_cast<unsigned>(length), valid);
  // The candidate lies in the work buffer, which this device owns.
  if (!valid && m_buffer.doubled_start() && bytes == m_work)
    valid = m_sentence.take_doubled_start(reinterpret_cast<char*>(m_work), static_cast<unsigned>(length));
  // Checksum faults name both checksums; every other fault is reported as bytes forming no
  // sentence.
  if (!valid) {
    if (m_sentence.fault() == s_nmea_sentence::fault_checksum)
      m_bad_checksum.log_f(
          WARNING, L"NMEA device '%s': '%S' sentence with checksum %02X dropped, its bytes give %02X",
          m_device_id.c_str(), std::string(m_sentence.address()).c_str(),
          unsigned(m_sentence.received_checksum()), unsigned(m_sentence.computed_checksum()));
    else
      m_no_sentence.log_f(WARNING,
                          L"NMEA device '%s': %d bytes that form no sentence dropped (wrong baud rate?)",
                          m_device_id.c_str(), length);
    return;
  }
  // Refusals are logged one per quantity, but the sentence is still published below.
  const s_refusals refused = m_sensors.offer(m_sentence);
  for (unsigned k = 0; k < refused.count; ++k)
    m_out_of_range.refused(m_sentence.address(), refused.quantities[k]);

  widen(m_sentence.talker(), m_message.talker);
  widen(m_sentence.formatter(), m_message.formatter);
  // Only the length changes; data was set to the work buffer in the constructor.
  m_message.sentence.count = static_cast<uint32_t>(length); // the work buffer holds the bytes
  m_store.load()->put_data(s_proto::packet_type::nma1, m_message, 0);
}

void s_nmea_input::on_packet(s_proto::i_packet* packet) {
  if (!packet)
    return;
  // Sentence packets count only once outputs were enabled in set_storage.
  if (packet->get_type() == type_state)
    on_server_state(packet->get_data());
  else if (packet->get_type() == type_sentence && m_outputs_enabled)
    on_output_sentence(*static_cast<const s_data::s_nmea_message_struct*>(packet->get_data()),
                       packet->get_tag() == s_data::s_nmea_message_struct::own_measurement_tag);
}

void s_nmea_input::on_output_sentence(const s_data::s_nmea_message_struct& m, bool own) {
  // Recorded sentences are not live ones.
  if (m_state_gate.load())
    return;
  // A packet without data is passed on with size 0.
  const uint32_t size = m.sentence.data ? m.sentence.count : 0;
  switch (m_outputs.on_sentence(m.talker, m.formatter, m.sentence.data, size, own)) {
  case s_nmea_outputs::malformed:
    m_unfit_output.log_f(
        WARNING,
        L"NMEA device '%s': a sentence packet of %u bytes is no well-formed sentence, not written out",
        m_device_id.c_str(), size);
    break;
  case s_nmea_outputs::out_of_range:
    m_refused_output.log_f(WARNING,
                           L"NMEA device '%s': a '%s%s' sentence with a value out of range not written out",
                           m_device_id.c_str(), m.talker.c_str(), m.formatter.c_str());
    break;
  default: break;
  }
}

void s_nmea_input::on_server_state(const void* payload) {
  const auto* state = static_cast<const s_data::s_server_state_struct*>(payload);
  const bool replaying = state->state == 1;
  // Pending outputs are dropped only when replay begins, not on each replay state packet.
  if (replaying && !m_state_gate.load())
    m_outputs.drop_pending(); // the last live values are stale once the replay ends
  // Told before the bytes are let through: what the buffer holds from before
  // belongs to another stream.
  const bool was_closed = m_start_gate.load() || m_state_gate.load();
  // A remote state keeps the current start gate; a local one takes it from last_byte.
  const uint8_t start_gate = state->remote ? m_start_gate.load() : state->last_byte;
  // Example: a local packet with state 0 and last_byte 0, after a closed start gate, flags a
  // buffer restart.
  if (was_closed && !start_gate && !replaying)
    m_restart_input = true;
  m_state_gate.store(replaying);
  // Remote states change neither the link nor the start gate.
  if (state->remote)
    return;
  if (m_link) {
    if (state->mode == 1) {
      m_link->close();
    } else if (!m_link->is_open()) {
      // Bytes held from before the reopening belong to another stream.
      m_restart_input = true;
      if (!m_link->open(s_io::link_flags_both))
        log_f(L"NMEA device '%s': link '%s' cannot be opened", L"", 0, WARNING, m_device_id.c_str(),
              m_settings.link_id.c_str());
    }
  }
  // Stored last, so input is let through only after the link handling above.
  m_start_gate.store(start_gate);
}

} // namespace s_core::s_nmea
