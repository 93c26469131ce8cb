/*
 * Connects the converter to the packet store. set_storage subscribes one listener per configured
 * filter entry, and on_packet composes a sentence for each packet it receives and puts it back
 * into the store as nma1. apply_config only replaces m_filter, so new ids take effect at the next
 * set_storage. unsubscribe removes exactly the entries recorded in m_subscribed.
 */
#include "devices/recaster/s_recaster_device.h"

#include <cstring>

#include "devices/recaster/nmea_conversions.h"
#include "shared/s_logger.h"

namespace s_core::s_devices {

s_recaster_device::~s_recaster_device() {
  unsubscribe();
}

void s_recaster_device::unsubscribe() {
  if (s_proto::i_storage_packets* store = storage())
    for (const s_packet_filter_entry& e : m_subscribed)
      store->remove_listener(e.value, this);
  m_subscribed.clear();
}

void s_recaster_device::set_storage(s_proto::i_storage_packets* store) {
  unsubscribe();
  s_device::set_storage(store);
  if (!store)
    return;
  // The copy records what is subscribed, so unsubscribe removes those entries even after m_filter
  // has changed.
  m_subscribed = m_filter;
  for (const s_packet_filter_entry& e : m_subscribed)
    store->add_listener(e.value, this, e.mask);
}

bool s_recaster_device::set_param(const wchar_t* name, s_variant*) {
  return refuse_unknown_param(name);
}

bool s_recaster_device::get_param(const wchar_t* name, s_variant*) {
  return refuse_unknown_param(name);
}

void s_recaster_device::apply_config() {
  s_recaster_config config = read_recaster_config(entry().node);
  m_filter = std::move(config.filter);
  m_disabled = config.disabled;
}

void s_recaster_device::on_packet(s_proto::i_packet* packet) {
  s_proto::i_storage_packets* store = storage();
  // A disabled converter, a missing store or a packet that yields no sentence publishes nothing.
  if (m_disabled || !store || !packet ||
      !compose_sentence(packet->get_type(), packet->get_data(), m_composer))
    return;
  const std::string_view text = m_composer.compose();
  const auto size = static_cast<uint32_t>(text.size());
  // The sentence buffer is sized to the exact text; if resizing fails the packet is dropped.
  if (!m_message.sentence.resize(size, size))
    return;
  std::memcpy(m_message.sentence.data, text.data(), size);
  m_message.talker = m_composer.talker();
  m_message.formatter = m_composer.formatter();
  store->put_data(s_proto::packet_type::nma1, m_message, s_data::s_nmea_message_struct::own_measurement_tag);
}

} // namespace s_core::s_devices
