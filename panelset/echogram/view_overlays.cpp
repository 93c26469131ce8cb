/*
 * Works out how far the caption and the bottom depth may reach, so that they keep clear of the
 * depth labels and of the cursor line's value.
 */
#include "panelset/echogram/view_overlays.h"

#include <algorithm>

namespace s_core::s_gui {
namespace {

bool crosses(const s_rect& r, int top, int bottom) {
  return r.y < bottom && r.y + r.height > top;
}

} // namespace

s_overlay_places place_overlays(const s_overlay_room& room) {
  s_overlay_places places;
  const int all = room.width + room.beyond;
  // Example: width 300 with column 200 leaves 96, enough to keep the labels; width 250 leaves 46,
  // under 60, so the labels move beyond when that room holds 200.
  places.labels = room.label_column > 0 && room.width - room.label_column - overlay_gap >= overlay_least;
  places.labels_beyond = room.label_column > 0 && !places.labels && room.beyond >= room.label_column;
  const int right = places.labels          ? room.width - room.label_column - overlay_gap
                    : places.labels_beyond ? all - room.label_column - overlay_gap
                                           : all;
  places.readout_over_labels = (places.labels || places.labels_beyond) && right < overlay_readout_least;
  const auto short_of_cursor = [&](int end, int top, int bottom) {
    if (!room.cursor || !crosses(*room.cursor, top, bottom))
      return end;
    // When the cursor's box crosses the band, the text ends a gap short of it, but not below 60
    // unless the end itself is less.
    return std::min(end, std::max(room.cursor->x - overlay_gap, std::min(end, overlay_least)));
  };
  places.caption_right =
      std::max(1, short_of_cursor(right, room.caption_top, room.caption_top + room.caption_height));
  places.readout_right = std::max(1, short_of_cursor(places.readout_over_labels ? all : right,
                                                     room.height - room.readout_height, room.height));
  return places;
}

} // namespace s_core::s_gui
