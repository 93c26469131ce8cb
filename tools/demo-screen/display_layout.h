#pragma once
// Where the display program's buttons are, for an operator's clicks. The
// main screen keeps a side strip 210 pixels wide on the right (the
// profile's default side); at its foot the tab control, 180 pixels high,
// with the Main and Settings tabs along its bottom edge and their pages of
// 4 x 3 buttons above them; in player mode the play panel's six buttons
// lie in a row just above the tab control. A docked chooser takes the
// rightmost 361 pixels and moves the side strip left by as much.
// Positions are counted from the window's bottom-right corner.
namespace s_core::s_demo {

struct s_spot {
  int from_right = 0, from_bottom = 0;
};

inline constexpr int docked_width = 361;

// The tabs.
inline constexpr s_spot settings_tab{102, 13};
// The pages' buttons: columns 178, 129, 80 and 31 from the right, rows 155,
// 106 and 57 from the bottom.
inline constexpr s_spot record_button{80, 155}; // Main page, row 1, column 3
inline constexpr s_spot ping_button{31, 106};   // Main page, row 2, column 4
inline constexpr s_spot colour_button{178, 57}; // Main page, row 3, column 1: the next light variant
inline constexpr s_spot player_button{129, 57}; // Settings page, row 3, column 2
// The play panel's buttons: to the start, back, play, on, to the end, choose.
inline constexpr s_spot to_start_button{180, 211};
inline constexpr s_spot play_button{121, 211};
inline constexpr s_spot to_end_button{62, 211};
inline constexpr s_spot choose_button{33, 211};
// The record-file chooser's first row, below its caption and the list's
// heading, counted from the chooser's left edge and the window's top.
inline constexpr int first_row_from_left = 61, first_row_from_top = 65;
inline constexpr int row_height = 18; // from one row to the next, in the list's own font

} // namespace s_core::s_demo
