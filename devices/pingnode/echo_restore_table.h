#pragma once
#include <cstdint>

#include "shared/s_table_restore_echodata.h"

namespace s_core::s_devices::s_ktrb_network {

// How the transceiver thins out a line: the first 4975 samples stand for two
// centimetres each, later ones for more, so the 33,346 samples of a full line
// cover 399,995 cells. Every echo packet carries this table.
constexpr uint8_t echo_restore_rows = 18;
extern const s_sounder::s_restore_echodata_row echo_restore_table[echo_restore_rows];

} // namespace s_core::s_devices::s_ktrb_network
