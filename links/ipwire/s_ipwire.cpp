/*
 * Implements the LAN link on the receivers and senders its controller shares per port. open
 * replays the parameter text through set_param. It then takes a listener and registers this link
 * under its sender filter, takes a sender, or both. close hands them back. write queues datagrams
 * on the shared sender under m_sender_lock, and received datagrams arrive in on_datagram on the
 * receiver's thread and go to subscribers through fire.
 */
#include "links/ipwire/s_ipwire.h"

#include <cstring>
#include <optional>
#include <string>

#include "links/ipwire/lan_address.h"
#include "links/ipwire/lan_params.h"
#include "links/ipwire/lan_ports.h"
#include "links/ipwire/param_text.h"
#include "links/ipwire/s_lan_enumerator.h"
#include "links/ipwire/s_udp_listen.h"
#include "links/ipwire/s_udp_send.h"
#include "shared/s_logger.h"

namespace s_core::s_io {
using namespace s_logger;

s_ipwire::s_ipwire(s_lan_enumerator* enumerator) : s_link(enumerator), m_controller(enumerator) {}

s_ipwire::~s_ipwire() {
  // Closing here, while this object's members still exist, gives back the shared receiver and
  // sender that the base destructor cannot reach.
  close();
}

s_guid* s_ipwire::get_type_guid(s_guid* guid) {
  // The out parameter is filled only when given, and the same pointer is returned.
  if (guid)
    *guid = s_guid{0x3CFD54F0, 0xF4D0, 0x4B1F, {0x86, 0xC4, 0x0C, 0x55, 0x96, 0x93, 0x09, 0x20}};
  return guid;
}

bool s_ipwire::open(unsigned flags) {
  if (is_open())
    return false;
  // Each open replays the entry's text, so every key it names overrides a value set earlier
  // through set_param.
  apply_params();
  if (m_enable_listen)
    open_receive_side();
  if (m_enable_send) {
    // get_sender gives null for a non-UDP protocol or a failed allocation, and the send side then
    // stays off.
    s_udp_send* sender = m_controller->get_sender(m_port_send, m_protocol);
    if (sender) {
      sender->start();
      // Only the pointer assignment needs the lock, because writers on other threads read m_sender
      // under it.
      std::lock_guard<std::mutex> lock(m_sender_lock);
      m_sender = sender;
    }
  }
  // A side that could not start is logged; the link is open for what works.
  return s_link::open(flags);
}

void s_ipwire::open_receive_side() {
  // Null for TCP or a failed allocation; no filter is registered then.
  m_receiver = m_controller->get_listener(m_port_listen, m_protocol);
  if (!m_receiver)
    return;
  // The entry's port field, read as a number, is the filter; 0 takes every sender no other link
  // claims.
  m_filter = uint32_t(param_to_int(get_entry()->port));
  // Refused when another link on this port holds the same filter. The receiver is still started
  // and kept, so close releases it as usual.
  if (!m_receiver->add_receiver(m_filter, this))
    log_f(L"Sender filter '%s' on port %d is taken by another link: link '%s' receives nothing", L"", 0,
          ERROR, get_entry()->port.c_str(), int(m_port_listen), get_entry()->id.c_str());
  m_receiver->start();
}

void s_ipwire::close() {
  if (!is_open())
    return;
  // The sender is detached under the lock, so writers stop using it. It is released outside the
  // lock, because a last release destroys the sender and joins its thread.
  s_udp_send* sender;
  {
    std::lock_guard<std::mutex> lock(m_sender_lock);
    sender = m_sender;
    m_sender = nullptr;
  }
  if (sender)
    m_controller->release_sender(sender);
  if (m_receiver) {
    // Waits for a delivery in progress; only this link's own entry goes.
    m_receiver->remove_receiver(m_filter, this);
    m_controller->release_listener(m_receiver);
    m_receiver = nullptr;
  }
  s_link::close();
}

int s_ipwire::write(const unsigned char* data, unsigned size) {
  // A null or empty write does nothing and returns 0, like a queued one.
  if (!data || size == 0)
    return 0;
  // Held across reachable and queue so close cannot release the sender mid-write. The sender's
  // queue lock is taken inside it, matching the documented lock order.
  std::lock_guard<std::mutex> lock(m_sender_lock);
  if (!m_sender)
    return 0;
  // The send itself happens later on the sender's thread: a destination no
  // datagram can reach is found out here, so the writer learns it.
  if (!m_sender->reachable(m_destination, m_enable_broadcast) ||
      !m_sender->queue(m_destination, m_enable_broadcast, data, size))
    return -1;
  return 0;
}

bool s_ipwire::set_param(const wchar_t* key, const wchar_t* value) {
  if (!key || !value)
    return false;
  const std::wstring k = key, v = value;
  if (k == L"dst") {
    // dst and enable_broadcast are read by write on other threads, so they change under the same
    // lock; the other keys take effect only at open.
    std::lock_guard<std::mutex> lock(m_sender_lock);
    // Unlike read_lan_params, text that is no address falls back to the limited broadcast instead
    // of being refused.
    m_destination = parse_destination(v);
  } else if (k == L"enable_broadcast") {
    std::lock_guard<std::mutex> lock(m_sender_lock);
    m_enable_broadcast = param_to_int(v) != 0;
  } else if (k == L"proto") {
    // Any other protocol text leaves the protocol unchanged.
    if (v == L"udp")
      m_protocol = lan_protocol_udp;
    else if (v == L"tcp")
      m_protocol = lan_protocol_tcp;
  } else if (k == L"port_listen") {
    m_port_listen = lan_port(get_entry()->id, k, v);
  } else if (k == L"port_send") {
    m_port_send = lan_port(get_entry()->id, k, v);
  } else if (k == L"enable_listen") {
    m_enable_listen = param_to_int(v) != 0;
  } else if (k == L"enable_send") {
    m_enable_send = param_to_int(v) != 0;
  } else {
    // False only for a key this link does not know; a known key with an odd value still returns
    // true.
    return false;
  }
  return true;
}

std::wstring s_ipwire::unreadable_param() {
  return unreadable_lan_param(get_entry()->param);
}

std::wstring s_ipwire::receive_key() {
  // Reads the entry's text afresh rather than the applied members, so the key reflects the
  // configuration even while closed; unreadable text gives no key.
  const std::optional<s_lan_params> params = read_lan_params(get_entry()->param);
  if (!params || !params->enable_listen)
    return {};
  const uint32_t filter = uint32_t(param_to_int(get_entry()->port));
  // The filter is a source value: the address's first octet in its lowest byte.
  const uint8_t octets[4] = {uint8_t(filter), uint8_t(filter >> 8), uint8_t(filter >> 16),
                             uint8_t(filter >> 24)};
  in_addr address{};
  std::memcpy(&address.s_addr, octets, sizeof octets);
  const std::wstring sender = filter == 0 ? L"every sender" : dotted_text(address.s_addr);
  return sender + L" on port " + std::to_wstring(params->port_listen);
}

void s_ipwire::on_datagram(uint8_t* data, unsigned size, unsigned source) {
  // Subscribers get the receive thread's buffer, valid for this call only.
  fire(data, size, source);
}

} // namespace s_core::s_io
