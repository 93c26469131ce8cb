#include "devices/pingnode/s_device_tuner.h"

#include "shared/i_link.h"
#include "shared/s_recieve_delegate.h"

namespace s_core::s_devices {
namespace {

// Receive and transmit.
constexpr unsigned link_open_flags = 3;

// Bound through the interface, so the concrete tuner's handler runs.
using receive_subscriber = tpl_s_methode_delegate_object3<i_device_tuner, unsigned char*, unsigned, unsigned>;

} // namespace

bool s_device_tuner::attach(s_io::i_link* link, const wchar_t* request_name, s_variant* request_value) {
  m_link = link;
  if (!m_link)
    return false;
  if (!m_link->is_open() && !m_link->open(link_open_flags))
    return false;
  m_link->get_delegate()->add(new receive_subscriber(this, &i_device_tuner::on_receive));
  return request(request_name, request_value);
}

s_io::i_link* s_device_tuner::detach() {
  s_io::i_link* link = m_link;
  if (!link)
    return nullptr;
  link->get_delegate()->remove(static_cast<i_device_tuner*>(this), &i_device_tuner::on_receive);
  link->close();
  m_link = nullptr;
  return link;
}

} // namespace s_core::s_devices
