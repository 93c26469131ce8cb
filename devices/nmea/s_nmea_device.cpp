#include "devices/nmea/s_nmea_device.h"

#include "shared/i_link.h"
#include "shared/i_wirehub.h"

namespace s_core::s_devices {

void s_nmea_device::bind_links(s_io::i_wirehub* wirehub) {
  if (!wirehub)
    return;
  // A link id the controller does not know leaves the device without input
  // and output; the controller has already said which links it made.
  if (s_io::i_link* link = wirehub->get_link(m_input.link_id().c_str()))
    m_input.bind(link);
}

void s_nmea_device::set_storage(s_proto::i_storage_packets* storage) {
  s_device::set_storage(storage);
  m_input.set_storage(storage, device_id());
}

bool s_nmea_device::set_param(const wchar_t* name, s_variant*) {
  return refuse_unknown_param(name);
}

} // namespace s_core::s_devices
