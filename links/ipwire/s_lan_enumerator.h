#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "links/ipwire/i_lan_controller.h"
#include "shared/i_link_enumerator.h"

namespace s_core::s_io {

// The LAN module's enumerator: makes LAN links and keeps the receivers and
// senders they share, one per port. It lists the host's broadcast addresses
// for the configuration utility ("interface").
//
// Lock order: the list lock is taken alone; a receiver or sender that loses
// its last user is destroyed (its thread joined) after the lock is released.
class s_lan_enumerator final : public i_link_enumerator, public i_lan_controller {
public:
  s_lan_enumerator();
  explicit s_lan_enumerator(std::vector<std::wstring> interfaces);

  void enumerate(i_link_enumerator_listener* listener) override {}
  i_link* create_link() override;
  bool get_param(const wchar_t* name, s_variant* value) override;
  const wchar_t* get_name() override { return L"LAN"; }

  s_udp_listen* get_listener(uint16_t port, uint8_t protocol) override;
  void release_listener(s_udp_listen* listener) override;
  s_udp_send* get_sender(uint16_t port, uint8_t protocol) override;
  void release_sender(s_udp_send* sender) override;

private:
  std::mutex m_lock;
  std::vector<s_udp_listen*> m_listeners;
  std::vector<s_udp_send*> m_senders;
  const std::vector<std::wstring> m_interfaces;
};

} // namespace s_core::s_io
