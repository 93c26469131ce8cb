/*
 * Builds the default configuration for player, recorder, time, converter, ridivi and kosval
 * devices, and reads and writes their records to and from device elements. Plain device records
 * keep their children as whole element trees, copied in on read and back out on write, under a
 * device element that carries the id alone. Ridivi and kosval records are parsed into fields and
 * written back from those fields. Both writers give the element enabled="1" whatever the record's
 * enabled field holds.
 */
#include "rigtune/core/default_records.h"

#include <initializer_list>

#include "devices/fleetcast/ridivi_config.h"
#include "rigtune/core/config_attributes.h"
#include "shared/shared_values.h"

namespace s_core::s_rigtune {
namespace {

using t_attributes = std::initializer_list<s_config_prop>;

// Appends a child with its attributes in the order given and returns it, so packets can be hung
// under it.
s_config_node& child(s_config_node& parent, const wchar_t* name, t_attributes attributes = {}) {
  s_config_node& node = add_child(parent, name);
  for (const s_config_prop& a : attributes)
    add_attribute(node, a.name, a.value);
  return node;
}

// A free-standing element, used as a whole top-level child of a record.
s_config_node element(const wchar_t* name, t_attributes attributes = {}) {
  s_config_node node{name, {}, {}};
  for (const s_config_prop& a : attributes)
    add_attribute(node, a.name, a.value);
  return node;
}

// One "packet" child per id, in the order given.
void packets(s_config_node& parent, std::initializer_list<const wchar_t*> ids) {
  for (const wchar_t* id : ids)
    child(parent, L"packet", {{L"id", id}});
}

s_config_node device_element(const std::wstring& id) {
  return element(L"device", {{L"id", id}});
}

// Also true when the attribute is missing or is not a number, since int_attribute reads 0 then.
bool is_zero(const s_config_node& node, const wchar_t* name) {
  return int_attribute(node, name) == 0;
}

} // namespace

// Replaces every child with the one samples element.
void fill_player_defaults(s_device_record& record) {
  record.children = {element(L"samples", {{L"ext", L"kvr"}, {L"name", L"ECHO_T"}, {L"sampled", L"100"}})};
}

void fill_recorder_defaults(s_device_record& record) {
  record.children.clear();
  // The ECHO_T samples hold samples with ids 100, 10, 0 and -1, in that order, each with its own
  // packet list.
  s_config_node& echo = record.children.emplace_back(
      element(L"samples", {{L"ext", L"kvr"}, {L"name", L"ECHO_T"}, {L"can_use_limit", L"1"}}));
  s_config_node& lines =
      child(echo, L"sample", {{L"id", L"100"}, {L"idx_tbl", L"1"}, {L"use_em_table", L"1"}});
  child(lines, L"packet", {{L"id", L"SC"}, {L"packed", L"1"}});
  child(lines, L"packet", {{L"id", L"TC"}, {L"packed", L"1"}});
  packets(child(echo, L"sample", {{L"id", L"10"}, {L"idx_tbl", L"1"}, {L"idx_time", L"1"}}), {L"POS"});
  packets(child(echo, L"sample", {{L"id", L"0"}}),
          {L"TME", L"DAT", L"SPD", L"HDG", L"MES", L"TPW", L"TFI", L"TDS"});
  packets(child(echo, L"sample", {{L"id", L"-1"}}), {L"CFS"});

  // Each reference above is done with before the next element is added.
  s_config_node& nav = record.children.emplace_back(
      element(L"samples", {{L"ext", L"kvn"}, {L"name", L"NAV_T"}, {L"enable_manual", L"1"}}));
  packets(child(nav, L"sample", {{L"id", L"20"}}), {L"TME"});
  packets(child(nav, L"sample", {{L"id", L"0"}}), {L"DAT", L"POS", L"SPD", L"HDG", L"DPH"});
}

// A time device has no child elements by default.
void fill_time_defaults(s_device_record& record) {
  record.children.clear();
}

void fill_converter_defaults(s_device_record& record) {
  record.children = {element(L"packs", {{L"to", L"nmea"}})};
  packets(record.children.back(), {L"DPH", L"TPW", L"TFI", L"TDS"});
}

void fill_ridivi_defaults(s_ridivi_record& record) {
  record.enabled = 0;
  record.server = 0;
  record.forced_start = 0;
  // The device's own defaults, so that both read a file without them alike.
  const s_devices::s_ridivi_config device;
  record.server_port = device.server_port;
  record.group_port = device.group_port;
  record.group_address = std::wstring(device.group_address.begin(), device.group_address.end());
  record.packs.clear();
  // One pack per shared value, in the table's order, with its only_server flag.
  for (const s_data::s_shared_value& value : s_data::shared_values)
    record.packs.push_back({value.id, uint8_t(value.only_server)});
}

void fill_kosval_defaults(s_kosval_record& record) {
  record.enabled = 0;
  // Both links start unset, as free_id.
  record.external_link_id = free_id;
  record.builtin_link_id = free_id;
  record.navblock = 1;
  record.trnblock = 1;
}

// Only the children are kept; the device element's own attributes are not, and the writer puts
// back the id alone.
void read_device_record(const s_device_entry& entry, s_device_record& record) {
  record.children = entry.node.children;
}

void read_ridivi_record(const s_device_entry& entry, s_ridivi_record& record) {
  // Cleared first, so reading twice does not double the packs; other fields keep their values when
  // their element is absent.
  record.packs.clear();
  // A missing attribute means enabled: only an explicit "0" switches it off.
  record.enabled = entry.node.get_prop(L"enabled") != L"0";
  for (const s_config_node& c : entry.node.children) {
    if (c.name == L"role") {
      // On for any number but 0; a missing or non-numeric attribute reads as off.
      record.server = !is_zero(c, L"server");
      record.forced_start = !is_zero(c, L"forced_start_server");
    } else if (c.name == L"remote") {
      record.server_port = int_attribute(c, L"port");
    } else if (c.name == L"packs") {
      record.group_address = c.get_prop(L"group_ip");
      record.group_port = int_attribute(c, L"group_port");
      for (const s_config_node& p : c.children) {
        const std::wstring id = p.get_prop(L"id");
        // Packets without an id, and children of another name, are skipped; only_server is set
        // only by exactly "1".
        if (p.name == L"packet" && !id.empty())
          record.packs.push_back({id, uint8_t(p.get_prop(L"only_server") == L"1")});
      }
    }
  }
}

void read_kosval_record(const s_device_entry& entry, s_kosval_record& record) {
  record.enabled = entry.node.get_prop(L"enabled") != L"0";
  // Both blocks start off and are switched on by the element's presence alone; its attributes are
  // not read.
  record.navblock = 0;
  record.trnblock = 0;
  for (const s_config_node& c : entry.node.children) {
    if (c.name == L"link") {
      (c.get_prop(L"inbuild") == L"1" ? record.builtin_link_id : record.external_link_id) = c.get_prop(L"id");
    } else if (c.name == L"navblock") {
      record.navblock = 1;
    } else if (c.name == L"trnblock") {
      record.trnblock = 1;
    }
  }
}

void write_device_record(const s_device_record& record, s_device_entry& entry) {
  entry.id = record.device_id;
  entry.node = device_element(record.device_id);
  entry.node.children = record.children;
}

void write_ridivi_record(const s_ridivi_record& record, s_device_entry& entry) {
  entry.id = record.device_id;
  entry.node = device_element(record.device_id);
  add_attribute(entry.node, L"enabled", L"1");
  s_config_node& role = add_child(entry.node, L"role");
  add_int_attribute(role, L"server", record.server ? 1 : 0);
  add_int_attribute(role, L"forced_start_server", record.forced_start ? 1 : 0);
  add_int_attribute(add_child(entry.node, L"remote"), L"port", record.server_port);
  s_config_node& packs = add_child(entry.node, L"packs");
  add_attribute(packs, L"group_ip", record.group_address);
  add_int_attribute(packs, L"group_port", record.group_port);
  for (const s_ridivi_pack& pack : record.packs) {
    s_config_node& packet = add_child(packs, L"packet");
    add_attribute(packet, L"id", pack.id);
    // Written only when set, as the reader takes a missing only_server for off.
    if (pack.only_server)
      add_attribute(packet, L"only_server", L"1");
  }
}

// The external link comes first, then the built-in one marked inbuild="1"; navblock and trnblock
// are empty elements written only when set, the presence read_kosval_record looks for.
void write_kosval_record(const s_kosval_record& record, s_device_entry& entry) {
  entry.id = record.device_id;
  entry.node = device_element(record.device_id);
  add_attribute(entry.node, L"enabled", L"1");
  add_attribute(add_child(entry.node, L"link"), L"id", record.external_link_id);
  s_config_node& builtin = add_child(entry.node, L"link");
  add_attribute(builtin, L"id", record.builtin_link_id);
  add_attribute(builtin, L"inbuild", L"1");
  if (record.navblock)
    add_child(entry.node, L"navblock");
  if (record.trnblock)
    add_child(entry.node, L"trnblock");
}

} // namespace s_core::s_rigtune
