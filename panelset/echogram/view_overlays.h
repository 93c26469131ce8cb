#pragma once
#include <optional>

#include "shared/export.h"
#include "shared/graph_types.h"

namespace s_core::s_gui {

using s_graph::s_rect;

// What stands over an echogram, in its pixels (x from its left edge, y from
// its top): the caption at the top left, the bottom depth at the bottom
// left, the depth scale's labels in a column along the right edge (or along
// the right edge of the room beyond, the a-scope's), and the cursor line's
// value beside the scale, at the line.
struct s_overlay_room {
  int width = 0, height = 0;    // the echogram's
  int label_column = 0;         // the labels' column; 0: no labels
  int beyond = 0;               // room right of the echogram (the a-scope's)
  std::optional<s_rect> cursor; // the cursor line's value, where shown
  int caption_top = 0, caption_height = 0;
  int readout_height = 0; // the bottom depth's band, at full size
};

// The room each text keeps, so that none covers another.
struct s_overlay_places {
  bool labels = false;              // the labels keep their column
  bool labels_beyond = false;       // they keep it at the right of the room beyond
  int caption_right = 0;            // the caption's space: 0 .. caption_right
  int readout_right = 0;            // the bottom depth's: 0 .. readout_right
  bool readout_over_labels = false; // the labels give way in the depth's band
};

// Pixels kept between two texts.
inline constexpr int overlay_gap = 4;
// The least room the caption and the depth keep: where the labels would
// leave them less, the labels move over the room beyond the echogram when
// it holds their column, and give way only where it does not (the caption
// and the depth never do).
inline constexpr int overlay_least = 60;
// The least room the depth keeps short of the labels, about what it needs at
// the labels' height: with less, it takes the whole width, and the labels
// in its band (the bottom one) give way.
inline constexpr int overlay_readout_least = 80;

// The caption and the depth end short of the labels' column, wherever it
// stands, or where the labels give way, at the end of the room beyond the
// echogram; where the cursor line's value lies in their band, short of it
// as well (as long as that leaves them their least room). The depth takes
// the whole width, the room beyond included, where short of the labels it
// would have less than overlay_readout_least.
KVR_EXPORT s_overlay_places place_overlays(const s_overlay_room& room);

} // namespace s_core::s_gui
