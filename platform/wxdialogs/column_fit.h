#pragma once
#include <vector>

// Report lists that must fit their window (a chooser docked in a column of
// fixed width): the columns' widths as their texts want them, cut down to
// the room there is.
namespace s_core::s_dialogs {

// Widths (as their texts want them) cut so that together they take at most
// `room`: the yielding column first (-1 for none), then the widest, to a
// common width, each no narrower than its floor (what its heading needs),
// so that every column stays on the list. Within the room, or with no room
// told (0 or less), nothing is cut; when even the floors do not fit, each
// column gets its floor. The kept columns are never cut: their floor is all
// their texts want.
std::vector<int> fit_column_widths(const std::vector<int>& wanted, const std::vector<int>& floors, int room,
                                   int yielding = -1, const std::vector<int>& kept = {});

} // namespace s_core::s_dialogs
