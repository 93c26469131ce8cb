#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <mutex>

#include "links/ipwire/i_datagram_sink.h"
#include "links/ipwire/i_lan_controller.h"
#include "links/ipwire/lan_ports.h"
#include "links/ipwire/s_link.h"

namespace s_core::s_io {

class s_lan_enumerator;

// The LAN link: a device's bytes as UDP datagrams. Its receive and send
// sides, chosen by its parameters, use the receiver and sender its enumerator
// shares among all LAN links of a port. The entry's port text is the sender
// filter: the source value of the one sender it takes, 0 for every sender no
// other link on the port claims.
//
// Lock order: the receiver's table lock, then this link's receive event, then
// m_sender_lock, then the sender's queue lock. close never holds m_sender_lock
// while it takes the receiver's table lock.
class s_ipwire final : public s_link, private i_datagram_sink {
public:
  static constexpr uint16_t default_port_listen = lan_default_port_listen;
  static constexpr uint16_t default_port_send = lan_default_port_send;

  explicit s_ipwire(s_lan_enumerator* enumerator);
  ~s_ipwire() override;

  s_guid* get_type_guid(s_guid* guid) override;
  bool open(unsigned flags) override;
  void close() override;
  int write(const unsigned char* data, unsigned size) override;
  bool set_param(const wchar_t* key, const wchar_t* value) override;
  // See unreadable_lan_param.
  std::wstring unreadable_param() override;
  // "<sender filter address> on port <listen port>" while listening is asked
  // ("every sender" for the filter 0).
  std::wstring receive_key() override;

private:
  void on_datagram(uint8_t* data, unsigned size, unsigned source) override;
  void open_receive_side();

  i_lan_controller* const m_controller; // outlives the link: the base holds a reference
  s_udp_listen* m_receiver = nullptr;
  uint32_t m_filter = 0;
  std::mutex m_sender_lock; // writers on other threads against open and close
  s_udp_send* m_sender = nullptr;
  uint32_t m_destination = INADDR_BROADCAST; // network byte order
  uint16_t m_port_listen = default_port_listen;
  uint16_t m_port_send = default_port_send;
  uint8_t m_protocol = lan_protocol_udp;
  bool m_enable_send = false;
  bool m_enable_listen = false;
  bool m_enable_broadcast = false;
};

} // namespace s_core::s_io
