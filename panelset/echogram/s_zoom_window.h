#pragma once
#include "shared/graph_types.h"

namespace s_core::s_gui {

// The magnifier of a depth grid, apart from drawing: the source square of
// the echogram (50 to 200 pixels a side) that is shown magnified in the
// 200 x 200 destination, the frame around the destination (204 x 209, the
// destination 2 in and 7 down), and the four 10 x 10 handles centred on the
// source's corners. The operator drags the source, the frame or a handle;
// a handle resizes the source as a square whose opposite corner stays, so
// the magnification is 1 to 4. Both are kept inside the grid.
class s_zoom_window {
public:
  enum e_handle : int { bottom_left, top_left, bottom_right, top_right, no_handle };
  static constexpr int destination_size = 200;
  static constexpr int min_source = 50;
  static constexpr int handle_size = 10;

  s_zoom_window();

  const s_graph::s_rect& source() const { return m_source; }
  const s_graph::s_rect& destination() const { return m_destination; }
  const s_graph::s_rect& frame() const { return m_frame; }
  const s_graph::s_rect& handle(int k) const { return m_handles[k]; }
  int active_handle() const { return m_active; }
  bool moving_source() const { return m_moving_source; }
  bool moving_frame() const { return m_moving_frame; }

  // The frame at the origin, the source centred in the grid.
  void center(int width, int height);
  // A press in a handle, the source or the frame (in that order) starts
  // dragging it; false when it hit none of them.
  bool press(const s_graph::s_point& p);
  // Ends the drag; false when nothing was being dragged.
  bool release();
  // The pointer at p has moved by `motion`; false when nothing is dragged.
  bool drag(const s_graph::s_point& p, const s_graph::s_point& motion, int width, int height);
  void keep_inside(int width, int height);

private:
  void keep_source_inside(int width, int height);
  void keep_frame_inside(int width, int height);
  void resize_source(const s_graph::s_point& p);
  void place_handles();

  s_graph::s_rect m_source{1000, 1000, destination_size, destination_size};
  s_graph::s_rect m_destination{0, 0, destination_size, destination_size};
  s_graph::s_rect m_frame{0, 0, destination_size + 4, destination_size + 9};
  s_graph::s_rect m_handles[4];
  int m_active = no_handle;
  bool m_moving_source = false;
  bool m_moving_frame = false;
};

} // namespace s_core::s_gui
