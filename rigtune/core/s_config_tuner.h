#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/s_config.h"
#include "rigtune/core/i_config_tuner.h"
#include "rigtune/core/tuner_records.h"

namespace s_core {
class s_variant;
}
namespace s_core::s_devices {
class i_device_tuner;
}
namespace s_core::s_proto {
class i_storage_packets;
}

namespace s_core::s_rigtune {

// The id of the LAN link a search runs on; it exists from the search until
// release_tuners.
inline constexpr wchar_t search_link_id[] = L"LINKktrbTuner";

// A service command's value: 16 bytes the transceiver's tuner reads.
using t_service_block = std::array<uint8_t, 16>;

// The utility's editable form of the configuration file. Instead of creating
// devices and binding links, its start-up reports every configured device
// and link to the configurator core (i_config_tuner) and loads every device
// and link module the utility knows, so that the pages can offer all kinds.
// It also runs the transceiver search and service commands through the
// sounder module's tuner. Used on the user-interface thread only.
class s_config_tuner final : public s_config {
public:
  // `base_folder` is the program folder, with a trailing separator.
  explicit s_config_tuner(const wchar_t* base_folder);
  ~s_config_tuner() override;

  // While null, no device or link is reported.
  void set_core(i_config_tuner* core) { m_core = core; }

  // The configured groups (modules that cannot load are skipped), then every
  // known module; false when one of those cannot be loaded.
  bool initialize_io(s_io::i_wirehub* wirehub) override;
  // The configured groups, then every known module; false when a known
  // module the configuration uses cannot be loaded (get_absent_devices
  // names it; a group of another module is kept as it is written). A
  // known module the configuration does not use may be missing: it is
  // listed in unloaded_modules. Keeps a reference to the device controller
  // until destruction.
  bool initialize_devices(s_devices::i_unitmaster* unitmaster) override;
  const std::vector<std::wstring>& unloaded_modules() const { return m_unloaded; }

  void on_link(const s_link_entry& entry, s_io::i_link_enumerator* enumerator,
               s_io::i_wirehub* wirehub) override;
  void on_device(const s_device_entry& entry, s_devices::i_unitmaster* unitmaster,
                 const wchar_t* module) override;

  // The two device kinds with structured settings.
  static void read_sounder_device(const s_device_entry& entry, s_data::s_cfg_sounder_struct& config,
                                  s_transceiver_entry& transceiver);
  static void write_sounder_device(s_device_entry& entry, const s_data::s_cfg_sounder_struct& config,
                                   const s_transceiver_entry& transceiver);
  static void read_nmea_device(const s_device_entry& entry, s_nmea_device_record& record);
  static void write_nmea_device(const s_nmea_device_record& record, s_device_entry& entry);

  // Broadcasts a search on a new LAN link to `broadcast_address` (dotted
  // IPv4); replies arrive as packets in `store`. False, with nothing left
  // behind, when the link or the tuner cannot be made, the address is not an
  // IPv4 address, or the request cannot be sent; a search still running
  // (before release_tuners) refuses another.
  bool search_transceivers(s_proto::i_storage_packets* store, const std::wstring& broadcast_address,
                           s_io::i_wirehub* links);
  // Service commands on a transceiver's link; the link's reference passes to
  // the command (it is released when the command cannot be sent).
  bool change_transceiver_ip(const t_service_block& block, s_io::i_link* link,
                             s_proto::i_storage_packets* store);
  bool change_user_frequency(const t_service_block& block, s_io::i_link* link,
                             s_proto::i_storage_packets* store);
  bool calibrate_thermistor(const t_service_block& block, s_io::i_link* link,
                            s_proto::i_storage_packets* store);
  // Ends every search and command: detaches and releases their tuners and
  // removes the search link. Safe to run any time.
  void release_tuners(s_io::i_wirehub* links);
  // The NMEA module's table of sentence groups ("groups").
  bool get_nmea_groups(s_variant* value);

  // A module path of the tables under the base folder, as the controllers
  // know the module.
  std::wstring module_file(const std::wstring& relative) const;

  size_t tuner_count() const { return m_tuners.size(); }

private:
  bool send_command(const wchar_t* name, const t_service_block& block, s_io::i_link* link,
                    s_proto::i_storage_packets* store);
  // Makes a sounder tuner and attaches it to the link with the request; kept
  // until release_tuners when that succeeds, undone when it does not.
  bool attach_tuner(s_io::i_link* link, const wchar_t* name, s_variant* value,
                    s_proto::i_storage_packets* store);
  s_devices::i_device_tuner* make_tuner(const wchar_t* module);

  i_config_tuner* m_core = nullptr;
  s_devices::i_unitmaster* m_units = nullptr;
  std::vector<std::wstring> m_unloaded;             // known device modules that could not be loaded
  std::vector<s_devices::i_device_tuner*> m_tuners; // one reference each
};

} // namespace s_core::s_rigtune
