#pragma once
#include "rigtune/core/tuner_records.h"
#include "shared/config_records.h"

// The six device records every installation carries (player, recorder, time
// device, network sharing, bridge system, converter): their defaults, and how
// each is read from and written to its configuration element. Ids and module
// paths are the core's and are neither read nor changed here.
namespace s_core::s_rigtune {

// Each empties the record's children (or pack list) and sets the defaults.
void fill_player_defaults(s_device_record& record);
void fill_recorder_defaults(s_device_record& record);
void fill_time_defaults(s_device_record& record);
void fill_converter_defaults(s_device_record& record);
void fill_ridivi_defaults(s_ridivi_record& record);
void fill_kosval_defaults(s_kosval_record& record);

// The element's children, with all their attributes and descendants, become
// the record's children.
void read_device_record(const s_device_entry& entry, s_device_record& record);
// Start from a record with its defaults.
void read_ridivi_record(const s_device_entry& entry, s_ridivi_record& record);
void read_kosval_record(const s_device_entry& entry, s_kosval_record& record);

// Entry id and element under the record's id. Network sharing and the bridge
// system are written only while enabled; the core checks that first.
void write_device_record(const s_device_record& record, s_device_entry& entry);
void write_ridivi_record(const s_ridivi_record& record, s_device_entry& entry);
void write_kosval_record(const s_kosval_record& record, s_device_entry& entry);

} // namespace s_core::s_rigtune
