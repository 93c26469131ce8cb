#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shared/export.h"
#include "shared/i_packet.h"
#include "shared/s_data_navigation.h"

namespace s_core::s_gui {

// The status messages after which a data panel clears its value: codes
// raised (bit 31 of the flags clear) by any device, and codes raised by the
// device the panel takes its values from (the message's text is the
// producer's device id).
struct s_loss_rule {
  uint32_t any_device[2];
  int any_count;
  uint32_t own_device[6];
  int own_count;
};

KVR_EXPORT bool is_loss(const s_loss_rule& rule, const s_data::s_message_struct& message,
                        const std::wstring& device);

// The losses of each panel.
extern KVR_EXPORT const s_loss_rule time_loss;     // 31, 32
extern KVR_EXPORT const s_loss_rule position_loss; // 30
extern const s_loss_rule catch_loss;               // 0, 10, 13..16 of the device
extern const s_loss_rule speed_loss;               // 33
extern const s_loss_rule heading_loss;             // 34
extern const s_loss_rule water_loss;               // 35; 2 of the device
extern const s_loss_rule trawl_temp_loss;          // 0, 12..16 of the device
extern const s_loss_rule trawl_depth_loss;         // 0, 11, 13..16 of the device

// A number a packet carries for a panel and the transceiver it came from
// (empty: the ship's instruments, which name no device). The source points
// into the packet: it is valid while the packet is.
struct s_reading {
  double value;
  std::wstring_view source;
};

// Which transceiver's values a panel takes.
enum class e_binding : uint8_t {
  none,    // any: the ship's data, which names no device
  channel, // the active channel's transceiver, or the ship's instruments
  trawl,   // the active channel's transceiver when it gives the panel's
           // data, else the trawl transceiver the operator activated last,
           // else the first that gave it
};

// What tells the panels that show one number apart: the packet type they
// take, which packets of it are theirs (the value, or nothing), their loss
// messages, their caption and unit keys and how the number is written.
struct s_number_panel_kind {
  uint32_t packet_type;
  // The number a packet of packet_type carries for a panel of this kind,
  // whichever transceiver sent it (empty: none for this kind).
  std::optional<s_reading> (*value_of)(s_proto::i_packet& packet);
  const s_loss_rule* loss;
  const char* caption_key;
  const char* unit_key; // null: no unit
  // A wide format of the number, followed by the unit's text when the
  // panel has one (the unit is an argument, never a format).
  const wchar_t* format;
  // Whose values the panel takes.
  e_binding binding;
  // A value shown is no longer current once this long passed without one
  // from its source, whatever stopped it (0: it never ages).
  unsigned age_limit_ms;
};

extern KVR_EXPORT const s_number_panel_kind speed_panel_kind;
extern KVR_EXPORT const s_number_panel_kind heading_panel_kind;
extern KVR_EXPORT const s_number_panel_kind water_temperature_kind;
extern KVR_EXPORT const s_number_panel_kind trawl_temperature_kind;
extern KVR_EXPORT const s_number_panel_kind trawl_depth_kind;

// The value text of a number panel.
KVR_EXPORT std::wstring number_text(const s_number_panel_kind& kind, double value, const std::wstring& unit);

// "12:30:05 24-06-21": hour, minute, second, day, month, two-digit year.
std::wstring time_text(const uint8_t (&fields)[6]);

// " 1   2   3   4": a blank, then the numbers of the shown sensors in
// ascending order, three blanks apart.
std::wstring catch_sensor_text(const bool (&shown)[4]);

} // namespace s_core::s_gui
