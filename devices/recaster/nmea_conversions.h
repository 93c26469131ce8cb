#pragma once
#include <cstdint>

#include "devices/recaster/s_nmea_composer.h"

namespace s_core::s_devices {

// Composes the sentence of one payload: "TPW1" as MTW, "DPH1" as DBT, DBK or
// DBS, "TDS1" as TPT and "TFI1" as TFI, each only when the payload's formatter
// names that sentence. False, with nothing to publish, for any other type, a
// formatter that does not match, or a talker that cannot open a sentence.
bool compose_sentence(uint32_t type, const void* payload, s_nmea::s_nmea_composer& out);

} // namespace s_core::s_devices
