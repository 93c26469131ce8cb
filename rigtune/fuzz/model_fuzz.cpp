// Arbitrary bytes as a configuration file, read into the utility's records
// as every kind of device: nothing may go wrong, and what the model writes
// must read back to the same record.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "config/s_config_file.h"
#include "config/xml_text.h"
#include "rigtune/core/default_records.h"
#include "rigtune/core/s_config_tuner.h"

using namespace s_core;
using namespace s_core::s_rigtune;

namespace {

s_device_entry rewritten_sounder(const s_device_entry& entry) {
  s_data::s_cfg_sounder_struct config;
  s_transceiver_entry transceiver;
  s_config_tuner::read_sounder_device(entry, config, transceiver);
  s_device_entry written;
  s_config_tuner::write_sounder_device(written, config, transceiver);
  return written;
}

// The file's order of children matters (a type decoded after the trawl
// type), so the first rewrite may read back differently; from then on what
// the model writes must read back to itself.
void check_sounder(const s_device_entry& entry) {
  const s_device_entry once = rewritten_sounder(rewritten_sounder(entry));
  if (rewritten_sounder(once) != once)
    std::abort();
}

void check_nmea(const s_device_entry& entry) {
  s_nmea_device_record record;
  s_config_tuner::read_nmea_device(entry, record);
  s_device_entry written;
  s_config_tuner::write_nmea_device(record, written);
  s_nmea_device_record again;
  s_config_tuner::read_nmea_device(written, again);
  if (again.device_id != record.device_id || again.link_id != record.link_id ||
      again.out_period_ms != record.out_period_ms || again.inputs.size() != record.inputs.size() ||
      again.outputs.size() != record.outputs.size())
    std::abort();
}

void check_records(const s_device_entry& entry) {
  s_ridivi_record ridivi;
  fill_ridivi_defaults(ridivi);
  read_ridivi_record(entry, ridivi);
  s_device_entry written;
  write_ridivi_record(ridivi, written);
  s_ridivi_record ridivi_again;
  fill_ridivi_defaults(ridivi_again);
  read_ridivi_record(written, ridivi_again);
  if (ridivi_again.packs != ridivi.packs || ridivi_again.server_port != ridivi.server_port)
    std::abort();
  s_kosval_record kosval;
  fill_kosval_defaults(kosval);
  read_kosval_record(entry, kosval);
  write_kosval_record(kosval, written);
  s_device_record plain;
  read_device_record(entry, plain);
  write_device_record(plain, written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static s_xml::s_xml_library library;
  s_config_data config;
  std::wstring error;
  if (!parse_configuration(std::vector<uint8_t>(data, data + size), config, error))
    return 0;
  for (const s_device_group& group : config.device_groups)
    for (const s_device_entry& entry : group.devices) {
      check_sounder(entry);
      check_nmea(entry);
      check_records(entry);
    }
  return 0;
}
