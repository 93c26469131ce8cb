/*
 * Caps report-list column widths so that together they fit a given room. fit_column_widths handles
 * three cases in turn: kept columns get their floor raised to their wanted width, a yielding
 * column gives up the whole excess alone, and otherwise a binary search finds the widest common
 * cap.
 */
#include "platform/wxdialogs/column_fit.h"

#include <algorithm>
#include <numeric>

namespace s_core::s_dialogs {

namespace {

// The widths with every one cut to `cap`, but not below its floor.
std::vector<int> capped(const std::vector<int>& wanted, const std::vector<int>& floors, int cap) {
  std::vector<int> out(wanted.size());
  for (size_t i = 0; i < wanted.size(); ++i) {
    // A floor never raises a column above what it wants, and a column past the end of floors has
    // floor 0.
    const int floor = i < floors.size() ? std::min(floors[i], wanted[i]) : 0;
    out[i] = std::max(floor, std::min(wanted[i], cap));
  }
  return out;
}

int total(const std::vector<int>& widths) {
  return std::accumulate(widths.begin(), widths.end(), 0);
}

} // namespace

std::vector<int> fit_column_widths(const std::vector<int>& wanted, const std::vector<int>& floors, int room,
                                   int yielding, const std::vector<int>& kept) {
  // An empty list always returns here, so max_element below never sees an empty vector.
  if (room <= 0 || total(wanted) <= room)
    return wanted;
  if (!kept.empty()) {
    std::vector<int> raised(wanted.size(), 0);
    // Kept columns get their floor raised to their full width. The yielding step then cannot cut
    // them either, since its floor is min(floor, wanted).
    std::copy_n(floors.begin(), std::min(floors.size(), raised.size()), raised.begin());
    for (const int column : kept)
      if (column >= 0 && size_t(column) < wanted.size())
        raised[size_t(column)] = wanted[size_t(column)];
    return fit_column_widths(wanted, raised, room, yielding);
  }
  if (yielding >= 0 && size_t(yielding) < wanted.size()) {
    std::vector<int> cut = wanted;
    const int floor =
        size_t(yielding) < floors.size() ? std::min(floors[size_t(yielding)], wanted[size_t(yielding)]) : 0;
    // Example: wanted {100, 50}, room 120, yielding 1 with floor 20: 50 - 30 = 20, giving {100,
    // 20}, which totals 120 and returns unchanged from the call below.
    cut[size_t(yielding)] = std::max(floor, wanted[size_t(yielding)] - (total(wanted) - room));
    return fit_column_widths(cut, floors, room);
  }
  // The widest cap that fits: the sum only grows with the cap.
  int low = 0, high = *std::max_element(wanted.begin(), wanted.end());
  while (low < high) {
    // Rounding up lets low = cap always make progress; rounding down would loop forever once high
    // = low + 1.
    const int cap = (low + high + 1) / 2;
    if (total(capped(wanted, floors, cap)) <= room)
      low = cap;
    else
      high = cap - 1;
  }
  // Example: wanted {100, 50}, floors {20, 20}, room 120: cap 70 sums to 120 and cap 71 to 121, so
  // the result is {70, 50}. If even cap 0 does not fit, each column gets its floor.
  return capped(wanted, floors, low);
}

} // namespace s_core::s_dialogs
