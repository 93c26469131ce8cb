#pragma once
#include <string>

#include "rigtune/core/tuner_records.h"
#include "shared/config_records.h"
#include "shared/s_data_sounder.h"

namespace s_core::s_io {
class i_link;
}

namespace s_core::s_rigtune {

// What the configuration model reports to the configurator core while it
// reads the configuration, and what a search reports when it finds a
// transceiver.
class i_config_tuner {
public:
  // A configured link, with the name of its module's enumerator ("LAN", ...).
  // The link is lent for the call.
  virtual void add_port(const std::wstring& type_name, s_io::i_link* link) = 0;
  // A transceiver in the given state (e_transceiver_state): installed when
  // read from the configuration, free when a search found it.
  virtual void add_transceiver(const s_transceiver_entry& entry, const s_data::s_cfg_sounder_struct& config,
                               int32_t state) = 0;
  // A transceiver that answered a search, and the link that reaches it.
  virtual void on_transceiver_found(const s_transceiver_entry& entry,
                                    const s_data::s_cfg_sounder_struct& config,
                                    const std::wstring& link_module_path, const s_link_entry& link_entry) = 0;
  virtual void add_nmea_device(const s_nmea_device_record& record) = 0;
  virtual void set_recorder(const s_device_record& record) = 0;
  virtual void set_player(const s_device_record& record) = 0;
  virtual void set_time_device(const s_device_record& record) = 0;
  virtual void set_ridivi(const s_ridivi_record& record) = 0;
  virtual void set_kosval(const s_kosval_record& record) = 0;
  virtual void set_converter(const s_device_record& record) = 0;

protected:
  ~i_config_tuner() = default;
};

} // namespace s_core::s_rigtune
