#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/config_records.h"
#include "shared/s_data_sounder.h"

namespace s_core::s_io {
class i_link;
}

// The records the configuration utility edits: one per transceiver, NMEA
// device and port, and the six single device records.
namespace s_core::s_rigtune {

// Where a transceiver is reached and what it last told about itself.
struct s_transceiver_entry {
  std::wstring type_name;      // "KTRBn"
  std::wstring module_path;    // "devices/pingnode.dev"
  std::array<uint8_t, 4> ip{}; // first octet first
  std::array<uint8_t, 6> mac{};
  std::wstring link_id; // the port it uses
  uint16_t version = 0;
  uint16_t checksum = 0;
  uint8_t online = 0; // answered the last search
};

// Transceiver states. Only installed transceivers are saved.
enum e_transceiver_state : int32_t { state_free = 0, state_installed = 1, state_busy = 2 };

struct s_transceiver_record {
  // Device id (source_id), serial number, frequencies, type code, channel
  // kinds, trawl type and the thermistor's sensor type and coefficients.
  s_data::s_cfg_sounder_struct config;
  int32_t installed = state_free;
  s_transceiver_entry entry;
  uint32_t identification = 0; // from an identity reply
  // A search reports neither the thermistor nor the trawl type: until the
  // installer chooses the one or a configuration reply gives them, a found
  // transceiver's are not known (a trawl type only matters to a transceiver
  // with a trawl channel). The configuration file's are known.
  bool thermistor_known = true;
  bool trawl_type_known = true;
};

// One NMEA sentence group of a device: its name and the sentences chosen.
struct s_nmea_sensor_entry {
  std::wstring id;                 // "Coordinates", "Tmp. Water", ...
  std::vector<std::wstring> names; // talker or sentence identifiers, in order
  uint8_t output = 0;              // from the group catalogue; never written
};

// Sensor entries by id, kept in the order they were first set, so that a
// configuration is written back in the order it was read.
class s_nmea_sensor_map {
public:
  // Replaces the entry of the same id, or appends.
  void set(const s_nmea_sensor_entry& entry);
  bool erase(const std::wstring& id);
  const s_nmea_sensor_entry* find(const std::wstring& id) const;
  void clear() { m_entries.clear(); }
  size_t size() const { return m_entries.size(); }
  auto begin() const { return m_entries.begin(); }
  auto end() const { return m_entries.end(); }

private:
  std::vector<s_nmea_sensor_entry> m_entries;
};

struct s_nmea_device_record {
  static constexpr uint16_t default_out_period_ms = 1000;

  std::wstring device_id;
  std::wstring module_path;
  std::wstring link_id = L"FREE"; // "FREE": no port
  uint16_t out_period_ms = default_out_period_ms;
  s_nmea_sensor_map outputs;
  s_nmea_sensor_map inputs;
};

// A link the utility knows, and who uses it.
struct s_port_record {
  s_port_record() = default;
  s_port_record(const s_port_record&) = delete;
  s_port_record& operator=(const s_port_record&) = delete;

  std::wstring type_name;       // "LAN", "COM", "MSL", "VMP" (the enumerator's name)
  std::wstring user;            // device id; empty when never claimed, "FREE" once released
  s_io::i_link* link = nullptr; // one reference, held by the core
  uint8_t used = 0;             // a save's mark
};

// A device kind whose settings the utility keeps as they are (player,
// recorder, time device, converter).
struct s_device_record {
  std::wstring device_id;
  std::wstring module_path;
  std::vector<s_config_node> children;
};

struct s_ridivi_pack {
  std::wstring id; // packet type without its number ("POS", "SC", ...)
  uint8_t only_server = 0;

  bool operator==(const s_ridivi_pack&) const = default;
};

// Network sharing.
struct s_ridivi_record {
  std::vector<s_ridivi_pack> packs;
  std::wstring device_id;
  std::wstring module_path;
  std::wstring group_address;
  // As written: a port out of range is shown, and refused, not cut to 16 bits.
  int64_t group_port = 0;
  int64_t server_port = 0;
  uint8_t server = 0;
  uint8_t forced_start = 0;
  uint8_t enabled = 0;
};

// The integrated-bridge exchange.
struct s_kosval_record {
  std::wstring device_id;
  std::wstring module_path;
  std::wstring external_link_id = L"FREE";
  std::wstring builtin_link_id = L"FREE";
  uint8_t navblock = 1;
  uint8_t trnblock = 1;
  uint8_t enabled = 0;
};

// The text a released or unassigned port id and user take.
inline constexpr wchar_t free_id[] = L"FREE";

} // namespace s_core::s_rigtune
