// How transceivers and NMEA devices are read from and written to their
// configuration elements.
#include "devices/nmea/nmea_settings.h"
#include "devices/pingnode/sounder_config.h"
#include "rigtune/core/config_attributes.h"
#include "rigtune/core/s_config_tuner.h"

namespace s_core::s_rigtune {
namespace {

// Each "sensor" child becomes one entry: its "id", and the names of its own children, in document
// order, as the sentence names, with the count at 0; other children of the group are skipped.
void read_sensors(const s_config_node& group, s_nmea_sensor_map& map) {
  for (const s_config_node& sensor : group.children) {
    if (sensor.name != L"sensor")
      continue;
    s_nmea_sensor_entry entry{sensor.get_prop(L"id"), {}, 0};
    for (const s_config_node& sentence : sensor.children)
      entry.names.push_back(sentence.name);
    map.set(entry);
  }
}

// The inverse of read_sensors: one "sensor" element per entry, with an "id" and one empty child
// per sentence name, so reading it back gives the same names.
void write_sensors(const s_nmea_sensor_map& map, s_config_node& group) {
  for (const s_nmea_sensor_entry& entry : map) {
    s_config_node& sensor = add_child(group, L"sensor");
    add_attribute(sensor, L"id", entry.id);
    for (const std::wstring& name : entry.names)
      add_child(sensor, name);
  }
}

} // namespace

// The sounder device's own reader, so the utility reads a transceiver exactly
// as the display program will (an octet out of range is refused as any
// other number is, never wrapped).
void s_config_tuner::read_sounder_device(const s_device_entry& entry, s_data::s_cfg_sounder_struct& config,
                                         s_transceiver_entry& transceiver) {
  // The record starts from the current config and the transceiver's link id, address and hardware
  // address; whatever the reader leaves in it is copied back below.
  s_devices::s_ktrb_network::s_sounder_config read{
      config, transceiver.link_id, transceiver.ip, transceiver.mac, {}};
  s_devices::s_ktrb_network::read_sounder_config(entry.node, read);
  config = read.record;
  transceiver.link_id = read.link_id;
  // Version and checksum come from the record the reader fills, next to the config itself.
  transceiver.version = read.record.version;
  transceiver.checksum = read.record.crc;
  transceiver.ip = read.ip;
  transceiver.mac = read.mac;
}

void s_config_tuner::write_sounder_device(s_device_entry& entry, const s_data::s_cfg_sounder_struct& config,
                                          const s_transceiver_entry& transceiver) {
  entry.id = config.source_id;
  // The element is rebuilt from nothing, in the order link, config, termosensor, info, then
  // hf_freq and lf_freq; anything the previous element held that is not written here is dropped.
  entry.node = {L"device", {}, {}};
  add_attribute(entry.node, L"id", config.source_id);
  add_attribute(add_child(entry.node, L"link"), L"id", transceiver.link_id);
  s_config_node& type = add_child(entry.node, L"config");
  add_int_attribute(type, L"sn", config.serial_number);
  add_int_attribute(type, L"type", config.type_code);
  s_config_node& sensor = add_child(entry.node, L"termosensor");
  add_int_attribute(sensor, L"sensor_type", config.sensor_type);
  add_double_attribute(sensor, L"sha", config.sha);
  add_double_attribute(sensor, L"shb", config.shb);
  add_double_attribute(sensor, L"shc", config.shc);
  s_config_node& info = add_child(entry.node, L"info");
  add_int_attribute(info, L"ver", transceiver.version);
  add_int_attribute(info, L"crc", transceiver.checksum);
  // One attribute per octet, numbered from 1: "ip1" is the first octet, "mac1" the first byte of
  // the hardware address.
  for (size_t i = 0; i < transceiver.ip.size(); ++i)
    add_int_attribute(info, L"ip" + std::to_wstring(i + 1), transceiver.ip[i]);
  for (size_t i = 0; i < transceiver.mac.size(); ++i)
    add_int_attribute(info, L"mac" + std::to_wstring(i + 1), transceiver.mac[i]);
  // A channel kind of 0 writes no element for that channel; transducer_type is always written
  // empty.
  if (config.hf_channel_kind != 0) {
    s_config_node& hf = add_child(entry.node, L"hf_freq");
    add_int_attribute(hf, L"freq", config.hf_frequency);
    add_attribute(hf, L"transducer_type", L"");
  }
  if (config.lf_channel_kind != 0) {
    s_config_node& lf = add_child(entry.node, L"lf_freq");
    add_int_attribute(lf, L"freq", config.lf_frequency);
    add_int_attribute(lf, L"trawl_type", config.trawl_type);
    add_attribute(lf, L"transducer_type", L"");
  }
}

// Children are taken in document order: a repeated "link" or "out_period" leaves the last one's
// value, while each "nmea_in" or "nmea_out" adds its sensors to the same map. Fields with no
// element keep what the record already held.
void s_config_tuner::read_nmea_device(const s_device_entry& entry, s_nmea_device_record& record) {
  record.device_id = entry.node.get_prop(L"id");
  for (const s_config_node& child : entry.node.children) {
    if (child.name == L"link")
      record.link_id = child.get_prop(L"id");
    else if (child.name == L"out_period")
      record.out_period_ms = s_nmea::read_out_period(record.device_id, child.get_prop(L"ms"));
    else if (child.name == L"nmea_in")
      read_sensors(child, record.inputs);
    else if (child.name == L"nmea_out")
      read_sensors(child, record.outputs);
  }
}

// Rebuilt from nothing in the order link, out_period, nmea_in, nmea_out; both sensor groups are
// written even when empty.
void s_config_tuner::write_nmea_device(const s_nmea_device_record& record, s_device_entry& entry) {
  entry.id = record.device_id;
  entry.node = {L"device", {}, {}};
  add_attribute(entry.node, L"id", record.device_id);
  add_attribute(add_child(entry.node, L"link"), L"id", record.link_id);
  add_int_attribute(add_child(entry.node, L"out_period"), L"ms", record.out_period_ms);
  write_sensors(record.inputs, add_child(entry.node, L"nmea_in"));
  write_sensors(record.outputs, add_child(entry.node, L"nmea_out"));
}

} // namespace s_core::s_rigtune
