#pragma once
#include <string>
#include <vector>

#include "shared/config_records.h"

// What a save would not write back the way the file has it: the utility
// rewrites its transceivers, NMEA devices and settings from what it could
// read, so an element it does not know, or a value it could not take, would
// be lost. Elements are matched by name, and by their "id" or "module"
// attribute where they have one; values are equal as text, or as numbers
// when both are numbers ("0.001128" and "0.001128000"). What the save adds
// (defaults, attributes of its own) is not a loss.
namespace s_core::s_rigtune {

// One line per loss, in document order, such as
// "device 'DEV1' / config: 'sn' = 'abc' is written as '0'"; a link's
// parameter text key by key ("link 'LINK1': 'param' key 'port_listen' =
// '99999' is written as '1045'"), and two other long texts from where they
// part.
std::vector<std::wstring> what_save_loses(const s_config_node& read, const s_config_node& written);

} // namespace s_core::s_rigtune
