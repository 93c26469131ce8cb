#include "platform/wxdialogs/tab_rows.h"

#include <algorithm>
#include <cstdint>

namespace s_core::s_dialogs {

std::vector<s_tab_place> lay_out_tab_rows(const std::vector<int>& widths, int width, int indent,
                                          int row_height, int max_rows, int least) {
  std::vector<s_tab_place> places(widths.size());
  // As the texts want them, wrapping where a row is full.
  int x = indent, y = indent, rows = widths.empty() ? 0 : 1;
  for (size_t i = 0; i < widths.size(); ++i) {
    if (x > indent && x + widths[i] > width) {
      x = indent;
      y += row_height;
      ++rows;
    }
    places[i] = {x, y, widths[i], row_height};
    x += widths[i];
  }
  max_rows = std::max(max_rows, 1);
  if (rows <= max_rows)
    return places;

  // Shared out over the rows there are, each row narrowed to the width.
  const size_t per_row = (widths.size() + size_t(max_rows) - 1) / size_t(max_rows);
  const int room = std::max(width - indent, 1);
  for (size_t first = 0; first < widths.size(); first += per_row) {
    const size_t last = std::min(first + per_row, widths.size());
    const int row = int(first / per_row);
    int64_t wanted = 0;
    for (size_t i = first; i < last; ++i)
      wanted += widths[i];
    const int count = int(last - first);
    // Narrowed alike, but a tab that would fall below the least keeps that
    // (the others share what is left), as long as the row has room for the
    // least of each; else all alike.
    std::vector<int> shares(static_cast<size_t>(count));
    if (wanted <= room) {
      for (int k = 0; k < count; ++k)
        shares[size_t(k)] = widths[first + size_t(k)];
    } else if (int64_t(least) * count <= room) {
      int64_t rest_room = room, rest_wanted = 0;
      for (int k = 0; k < count; ++k) {
        const int natural = widths[first + size_t(k)];
        if (int64_t(natural) * room / wanted < least)
          rest_room -= least;
        else
          rest_wanted += natural;
      }
      for (int k = 0; k < count; ++k) {
        const int natural = widths[first + size_t(k)];
        shares[size_t(k)] = int64_t(natural) * room / wanted < least
                                ? least
                                : int(rest_wanted > 0 ? int64_t(natural) * rest_room / rest_wanted : least);
      }
    } else {
      std::fill(shares.begin(), shares.end(), std::max(room / count, 1));
    }
    int at = indent;
    for (int k = 0; k < count; ++k) {
      places[first + size_t(k)] = {at, indent + row * row_height, shares[size_t(k)], row_height};
      at += shares[size_t(k)];
    }
  }
  return places;
}

} // namespace s_core::s_dialogs
