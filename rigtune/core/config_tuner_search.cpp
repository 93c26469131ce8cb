// Transceiver search and service commands through the sounder module's
// tuner, and the NMEA module's sentence groups.
#include <arpa/inet.h>

#include <exception>

#include "devices/pingnode/tuner_replies.h"
#include "platform/utf16.h"
#include "rigtune/core/module_tables.h"
#include "rigtune/core/s_config_tuner.h"
#include "shared/i_device_tuner.h"
#include "shared/i_link.h"
#include "shared/i_link_enumerator.h"
#include "shared/i_unitmaster.h"
#include "shared/i_wirehub.h"
#include "shared/s_logger.h"
#include "shared/s_variant.h"

namespace s_core::s_rigtune {
using namespace s_logger;
namespace {

// The address goes into the link's parameter text: only a dotted IPv4
// address may, so that no other key can ride along.
bool is_ipv4_address(const std::wstring& text) {
  // With AF_INET, inet_pton takes only a four-part dotted decimal address, so a text with ";" or
  // ":" is refused before it is joined into the parameter string.
  in_addr ignored{};
  return ::inet_pton(AF_INET, s_platform::to_utf8(text).c_str(), &ignored) == 1;
}

std::wstring search_link_params(const std::wstring& broadcast_address) {
  using namespace s_devices::s_ktrb_network;
  // The address is the only part of the parameter text taken from the caller; both ports are the
  // sounder module's search constants.
  return L"enable_broadcast:1;enable_listen:1;enable_send:1;dst:" + broadcast_address +
         L";proto:udp;port_listen:" + std::to_wstring(search_link_port_listen) + L";port_send:" +
         std::to_wstring(search_link_port_send) + L";";
}

} // namespace

// Null without a unit master, and any std::exception from creating the tuner is logged and turned
// into null; a tuner returned here is the caller's to release.
s_devices::i_device_tuner* s_config_tuner::make_tuner(const wchar_t* module) {
  if (!m_units)
    return nullptr;
  try {
    return m_units->create_tuner(module_file(module).c_str());
  } catch (const std::exception& e) {
    log_f(L"Cannot create tuner of '%s': '%S'", L"", 0, ERROR, module, e.what());
    return nullptr;
  }
}

// The link is the callee's in every case: with no tuner it is released here, on success the tuner
// keeps it until release_tuners detaches it, and on a failed attach whatever detach hands back is
// released. Only attached tuners are kept in m_tuners.
bool s_config_tuner::attach_tuner(s_io::i_link* link, const wchar_t* name, s_variant* value,
                                  s_proto::i_storage_packets* store) {
  s_devices::i_device_tuner* tuner = make_tuner(device_module_path(type_sounder).c_str());
  if (!tuner) {
    link->release();
    return false;
  }
  tuner->set_storage(store);
  if (tuner->attach(link, name, value)) {
    m_tuners.push_back(tuner);
    return true;
  }
  // A tuner left attached would keep the link open and, for a search, its id
  // taken until the next teardown.
  if (s_io::i_link* back = tuner->detach())
    back->release();
  tuner->release();
  return false;
}

// The steps run in order: check the address, get the LAN enumerator, add the search link, look it
// up, then attach a "search" tuner to it; the enumerator is released whether or not the link was
// added.
bool s_config_tuner::search_transceivers(s_proto::i_storage_packets* store,
                                         const std::wstring& broadcast_address, s_io::i_wirehub* links) {
  if (!links)
    return false;
  if (!is_ipv4_address(broadcast_address)) {
    log_f(L"Cannot search transceivers: not an IPv4 address: '%s'", L"", 0, ERROR, broadcast_address.c_str());
    return false;
  }
  s_io::i_link_enumerator* lan = links->get_enumerator(module_file(link_module_path(L"LAN")).c_str());
  if (!lan)
    return false;
  const s_link_entry entry{search_link_id, L"0", search_link_params(broadcast_address)};
  const bool added = links->add_link(lan, &entry);
  lan->release();
  if (!added)
    return false;
  s_io::i_link* link = links->get_link(search_link_id);
  if (!link)
    return false;
  // The four zero bytes are on the stack, which serves because the tuner reads the value during
  // the attach call only.
  uint8_t zeros[4] = {};
  s_variant value;
  value.set_blob_ref(zeros, sizeof zeros);
  if (attach_tuner(link, L"search", &value, store))
    return true;
  // Removing the link on failure frees the search id for the next try.
  links->remove_link(search_link_id);
  return false;
}

bool s_config_tuner::send_command(const wchar_t* name, const t_service_block& block, s_io::i_link* link,
                                  s_proto::i_storage_packets* store) {
  if (!link)
    return false;
  // The tuner reads the block during the call only.
  t_service_block bytes = block;
  s_variant value;
  value.set_blob_ref(bytes.data(), uint32_t(bytes.size()));
  return attach_tuner(link, name, &value, store);
}

// Each service command is send_command with its own parameter name, passed as it stands.
bool s_config_tuner::change_transceiver_ip(const t_service_block& block, s_io::i_link* link,
                                           s_proto::i_storage_packets* store) {
  return send_command(L"change_ip", block, link, store);
}

bool s_config_tuner::change_user_frequency(const t_service_block& block, s_io::i_link* link,
                                           s_proto::i_storage_packets* store) {
  return send_command(L"change_user_freq", block, link, store);
}

bool s_config_tuner::calibrate_thermistor(const t_service_block& block, s_io::i_link* link,
                                          s_proto::i_storage_packets* store) {
  return send_command(L"callibrate_termistor", block, link, store);
}

// Each tuner's link is detached and released before the tuner itself; the list is then emptied,
// and the search link is removed only while the hub still has it, so a second call does nothing.
void s_config_tuner::release_tuners(s_io::i_wirehub* links) {
  for (s_devices::i_device_tuner* tuner : m_tuners) {
    if (s_io::i_link* link = tuner->detach())
      link->release();
    tuner->release();
  }
  m_tuners.clear();
  if (links && links->has_link(search_link_id))
    links->remove_link(search_link_id);
}

// This tuner only answers the "groups" query: it is never attached, never kept in m_tuners, and is
// released straight after.
bool s_config_tuner::get_nmea_groups(s_variant* value) {
  s_devices::i_device_tuner* tuner = make_tuner(device_module_path(type_nmea).c_str());
  if (!tuner)
    return false;
  const bool answered = tuner->get_param(L"groups", value);
  tuner->release();
  return answered;
}

} // namespace s_core::s_rigtune
