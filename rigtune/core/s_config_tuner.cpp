#include "rigtune/core/s_config_tuner.h"

#include "platform/paths.h"
#include "rigtune/core/default_records.h"
#include "rigtune/core/link_params.h"
#include "rigtune/core/module_tables.h"
#include "shared/i_device_tuner.h"
#include "shared/i_link.h"
#include "shared/i_link_enumerator.h"
#include "shared/i_unitmaster.h"
#include "shared/i_wirehub.h"

namespace s_core::s_rigtune {

s_config_tuner::s_config_tuner(const wchar_t* base_folder) : s_config(base_folder) {}

s_config_tuner::~s_config_tuner() {
  // The core ends its searches first; a tuner left over still runs code of
  // its module, which the device controller unloads.
  for (s_devices::i_device_tuner* tuner : m_tuners)
    tuner->release();
  m_tuners.clear();
  safe_release(m_units);
}

std::wstring s_config_tuner::module_file(const std::wstring& relative) const {
  return s_platform::join_path(base_folder(), relative);
}

bool s_config_tuner::initialize_io(s_io::i_wirehub* wirehub) {
  s_config::initialize_io(wirehub);
  for (const wchar_t* const* module = link_modules_in_load_order; *module; ++module) {
    const std::wstring file = module_file(*module);
    if (!wirehub->is_module_loaded(file.c_str()) && !wirehub->load_module(file.c_str()))
      return false;
  }
  return true;
}

bool s_config_tuner::initialize_devices(s_devices::i_unitmaster* unitmaster) {
  m_unloaded.clear();
  if (!s_config::initialize_devices(unitmaster))
    return false;
  // A group of a module the utility does not edit is written back as it is
  // read, whether or not its module loads.
  for (const s_absent_devices& absent : m_absent)
    if (!absent.repeated_id && is_known_device_module(absent.module))
      return false;
  for (const wchar_t* const* module = device_modules_in_load_order; *module; ++module) {
    const std::wstring file = module_file(*module);
    if (!unitmaster->is_module_loaded(file.c_str()) && !unitmaster->load_module(file.c_str()))
      m_unloaded.push_back(*module);
  }
  unitmaster->add_ref();
  safe_release(m_units);
  m_units = unitmaster;
  return true;
}

void s_config_tuner::on_link(const s_link_entry& entry, s_io::i_link_enumerator* enumerator,
                             s_io::i_wirehub* wirehub) {
  // Kept as the file holds it, also a link the display program cannot open:
  // its port dialog shows it and refuses it at OK.
  // An id already present reports the link that holds it.
  wirehub->add_link(enumerator, &entry);
  s_io::i_link* link = wirehub->get_link(entry.id.c_str());
  if (!link)
    return;
  if (m_core)
    m_core->add_port(enumerator->get_name(), link);
  link->release();
}

void s_config_tuner::on_device(const s_device_entry& entry, s_devices::i_unitmaster*, const wchar_t* module) {
  if (!m_core)
    return;
  const std::wstring path = module ? module : L"";
  if (path == device_module_path(type_sounder)) {
    s_data::s_cfg_sounder_struct config;
    s_transceiver_entry transceiver;
    read_sounder_device(entry, config, transceiver);
    transceiver.type_name = type_sounder;
    transceiver.module_path = path;
    transceiver.online = 0;
    m_core->add_transceiver(transceiver, config, state_installed);
  } else if (path == device_module_path(type_nmea)) {
    s_nmea_device_record record;
    read_nmea_device(entry, record);
    record.module_path = path;
    m_core->add_nmea_device(record);
  } else if (path == device_module_path(type_ridivi)) {
    s_ridivi_record record;
    fill_ridivi_defaults(record);
    read_ridivi_record(entry, record);
    m_core->set_ridivi(record);
  } else if (path == device_module_path(type_kosval)) {
    s_kosval_record record;
    fill_kosval_defaults(record);
    read_kosval_record(entry, record);
    m_core->set_kosval(record);
  } else {
    s_device_record record;
    read_device_record(entry, record);
    if (path == device_module_path(type_recorder))
      m_core->set_recorder(record);
    else if (path == device_module_path(type_player))
      m_core->set_player(record);
    else if (path == device_module_path(type_time))
      m_core->set_time_device(record);
    else if (path == device_module_path(type_recaster))
      m_core->set_converter(record);
  }
}

} // namespace s_core::s_rigtune
