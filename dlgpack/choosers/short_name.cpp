/*
 * Shortens a long name by cutting its middle and putting an ellipsis there.
 */
#include "dlgpack/choosers/short_name.h"

namespace s_core::s_dlgpack {

std::wstring shortened_name(const std::wstring& name, size_t limit) {
  if (name.size() <= limit || limit < 3)
    return name;
  // For limit 9: head (9-1)/4 = 2, tail 6, so "abcdefghijkl" becomes "ab…ghijkl", 9 characters.
  const size_t head = (limit - 1) / 4;
  const size_t tail = limit - 1 - head;
  return name.substr(0, head) + L"\u2026" + name.substr(name.size() - tail);
}

} // namespace s_core::s_dlgpack
