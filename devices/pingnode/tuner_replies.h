#pragma once
#include <cstdint>

#include "devices/pingnode/s_exchange_cmd.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"

// The records a transceiver's replies become in the tuner's packet store.
// Each reads the fixed 56-byte body of a reply the parser accepted.
namespace s_core::s_devices::s_ktrb_network {

// The ports a LAN link to a found transceiver listens on and sends to.
constexpr int search_link_port_listen = 40501;
constexpr int search_link_port_send = 40500;

// "SSN1" from a search reply sent by `source` (the LAN link's source value:
// the sender's first octet in the lowest byte). The link texts let the
// configuration utility make a LAN link that takes only this sender.
s_data::s_search_sounder_struct search_record(const s_exchange_cmd& reply, uint32_t source);

// "SCN1" from a change reply; the serial number is the connect reply's.
s_data::s_chgset_sounder_struct change_record(const s_exchange_cmd& reply, uint32_t serial_number);

// "SIS1" from an identity reply.
s_data::s_id_sn_sounder_struct identity_record(const s_exchange_cmd& reply);

// "CFS1" from a connect reply: serial number, type code and trawl type; the
// other fields keep their defaults.
s_data::s_cfg_sounder_struct config_record(const s_exchange_cmd& reply);

// Whether a calibration reply reports that the thermistor was calibrated,
// and the "MES1" message that says so.
bool calibration_done(const s_exchange_cmd& reply);
s_data::s_message_struct calibration_message();

} // namespace s_core::s_devices::s_ktrb_network
