#pragma once
#include <condition_variable>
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
// Lock order: the list lock is taken alone. A receiver or sender that loses
// its last user is destroyed (its thread joined, its socket closed) after the
// lock is released, and stays listed as dying until it is gone: an open of
// the same port meanwhile waits for it, so a new socket is never bound while
// the old one still holds the port.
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
  template <class T> struct s_user_list {
    struct s_item {
      T* object; // not looked into once dying: it is being destroyed
      uint16_t port;
      bool dying;
    };
    std::vector<s_item> items;
  };

  template <class T> T* acquire(s_user_list<T>& list, uint16_t port);
  template <class T> void drop(s_user_list<T>& list, T* object);

  std::mutex m_lock;              // guards m_listeners and m_senders; m_gone waits on it
  std::condition_variable m_gone; // a dying receiver or sender has been destroyed
  s_user_list<s_udp_listen> m_listeners;
  s_user_list<s_udp_send> m_senders;
  const std::vector<std::wstring> m_interfaces;
};

} // namespace s_core::s_io
