#include "devices/pingnode/s_device_tuner.h"

#include "shared/i_link.h"
#include "shared/s_recieve_delegate.h"

namespace s_core::s_devices {
namespace {

// Receive and transmit.

// Bound through the interface, so the concrete tuner's handler runs.
using receive_subscriber = tpl_s_methode_delegate_object3<i_device_tuner, unsigned char*, unsigned, unsigned>;

} // namespace

bool s_device_tuner::attach(s_io::i_link* link, const wchar_t* request_name, s_variant* request_value) {
  // A link still attached would go on calling this tuner: it is let go first.
  if (s_io::i_link* earlier = detach())
    earlier->release();
  m_link = link;
  if (!m_link)
    return false;
  if (!m_link->is_open() && !m_link->open(s_io::link_flags_both))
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

void s_device_tuner::last_release() {
  // Before any part of the tuner is destroyed: the link's receive thread may
  // be in the handler until the link is closed.
  if (s_io::i_link* held = detach())
    held->release();
  delete this;
}

} // namespace s_core::s_devices
