#include "devices/pingnode/sounder_config.h"

#include "devices/pingnode/transceiver_type.h"
#include "platform/decimal_text.h"

namespace s_core::s_devices::s_ktrb_network {
namespace {

// The usual decimal conversion: leading digits with an optional sign, 0 for
// an empty or non-numeric text, wrapped into 32 bits as an unsigned value.
uint32_t number(const s_config_node& node, const wchar_t* name) {
  return uint32_t(s_platform::decimal_to_int(node.get_prop(name)));
}

// With a decimal point whatever the locale says.
double real(const s_config_node& node, const wchar_t* name) {
  return s_platform::decimal_to_double(node.get_prop(name));
}

} // namespace

void read_sounder_config(const s_config_node& node, s_sounder_config& config) {
  s_data::s_cfg_sounder_struct& record = config.record;
  record.source_id = node.get_prop(L"id");
  for (const s_config_node& child : node.children) {
    if (child.name == L"link") {
      config.link_id = child.get_prop(L"id");
    } else if (child.name == L"config") {
      record.serial_number = number(child, L"sn");
      decode_type_code(record, number(child, L"type"));
    } else if (child.name == L"termosensor") {
      record.sensor_type = number(child, L"sensor_type");
      record.sha = real(child, L"sha");
      record.shb = real(child, L"shb");
      record.shc = real(child, L"shc");
    } else if (child.name == L"hf_freq") {
      record.hf_frequency = number(child, L"freq");
    } else if (child.name == L"lf_freq") {
      record.lf_frequency = number(child, L"freq");
      decode_trawl_type(record, uint16_t(number(child, L"trawl_type")));
    } else if (child.name == L"info") {
      record.crc = uint16_t(number(child, L"crc"));
      record.version = uint16_t(number(child, L"ver"));
    }
  }
}

} // namespace s_core::s_devices::s_ktrb_network
