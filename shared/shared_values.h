#pragma once
#include <cstdint>

// The values a sharing server sends by default, each with what a client
// tells lost when that server's lines stop: one table, so that a value
// added to the sharing says how it goes when its server goes.
namespace s_core::s_data {

// How a shared value stops being current on a client.
enum class e_shared_loss : uint8_t {
  ship_data,    // the ship's instruments': the status code below, as the station's NMEA input tells it
  transceivers, // a transceiver's: each installed transceiver's connection loss clears it
  none,         // nothing to clear: messages and sentences are not shown as current values
};

struct s_shared_value {
  const wchar_t* id; // the packet id as the sharing filter takes it ("SC" is every sounder line)
  bool only_server;  // sent by the server, never taken from one by a client
  e_shared_loss loss;
  uint32_t code; // the status code of a ship_data loss
};

inline constexpr s_shared_value shared_values[] = {
    {L"TME", false, e_shared_loss::ship_data, 31},   {L"DAT", false, e_shared_loss::ship_data, 32},
    {L"POS", false, e_shared_loss::ship_data, 30},   {L"SPD", false, e_shared_loss::ship_data, 33},
    {L"HDG", false, e_shared_loss::ship_data, 34},   {L"DPH", false, e_shared_loss::transceivers, 0},
    {L"TPW", false, e_shared_loss::ship_data, 35},   {L"TFI", false, e_shared_loss::transceivers, 0},
    {L"TDS", false, e_shared_loss::transceivers, 0}, {L"MES", false, e_shared_loss::none, 0},
    {L"SC", false, e_shared_loss::transceivers, 0},  {L"TC", false, e_shared_loss::transceivers, 0},
    {L"NMA", true, e_shared_loss::none, 0},
};

} // namespace s_core::s_data
