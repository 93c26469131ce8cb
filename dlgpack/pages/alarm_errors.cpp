/*
 * Keeps the alarm page's status messages and maps the active ones to list rows. take either
 * refreshes a matching message in place or appends a new reported, uncleared one, and evicts a
 * kept message without a row when the list is full. rows then gives new active items a row,
 * removes the rows of cleared ones, renumbers the rest and formats each row. m_items owns the
 * items and m_rows points into them in display order, so an item is erased only once it has no
 * row.
 */
#include "dlgpack/pages/alarm_errors.h"

#include <algorithm>

#include "platform/wformat.h"

namespace s_core::s_dlgpack {
namespace {

using s_data::s_message_struct;

// Flags and time are left out, so a repeat with new flags, a clear among them, replaces the kept
// message.
bool same(const s_message_struct& a, const s_message_struct& b) {
  return a.code == b.code && a.kind == b.kind && a.value == b.value && a.text == b.text;
}

constexpr size_t text_limit = 512;

} // namespace

bool s_alarm_error_list::take(const s_message_struct& message) {
  for (auto& item : m_items)
    if (same(item->message, message)) {
      // A clear replaces the kept message too; its row goes at the next rows call.
      item->message = message;
      return true;
    }
  const bool reported = (message.flags & s_message_struct::condition_report) != 0;
  const bool cleared_now = (message.flags & s_message_struct::condition_cleared) != 0;
  if (!reported || cleared_now || !make_room())
    return false;
  m_items.push_back(std::make_unique<s_item>(s_item{message, -1}));
  return true;
}

// Messages differ by value too, so over days their number has no bound of
// its own.
bool s_alarm_error_list::make_room() {
  if (m_items.size() < max_kept)
    return true;
  const auto spare =
      std::find_if(m_items.begin(), m_items.end(), [](const auto& item) { return item->row < 0; });
  if (spare == m_items.end())
    return false;
  m_items.erase(spare);
  return true;
}

std::vector<s_dialogs::t_row> s_alarm_error_list::rows(const std::map<uint32_t, std::wstring>& texts,
                                                       const t_source& source) {
  for (auto& item : m_items) {
    if (item->row < 0) {
      if (cleared(*item))
        continue;
      // A new row goes at the end. Example: with rows A, B, C and B cleared, B is erased, its row
      // becomes -1, and A and C are renumbered 0 and 1.
      item->row = int(m_rows.size());
      m_rows.push_back(item.get());
    } else if (cleared(*item)) {
      m_rows.erase(m_rows.begin() + item->row);
      item->row = -1;
      for (size_t r = 0; r < m_rows.size(); ++r)
        m_rows[r]->row = int(r);
    }
  }
  std::vector<s_dialogs::t_row> out;
  for (const s_item* item : m_rows) {
    const s_message_struct& m = item->message;
    const std::wstring from = source(m.text);
    const auto text = texts.find(m.code);
    // A known text is formatted through format_checked with the source as its argument; an unknown
    // code shows as "code (source)".
    out.push_back({s_platform::format_wide(16, L"%.2d:%.2d:%.2d", int(m.hour), int(m.minute), int(m.second)),
                   text != texts.end()
                       ? s_platform::format_checked(text_limit, text->second.c_str(), L"s", from.c_str())
                       : s_platform::format_wide(text_limit, L"%d (%s)", int(m.code), from.c_str())});
  }
  return out;
}

void s_alarm_error_list::clear() {
  m_rows.clear();
  m_items.clear();
}

} // namespace s_core::s_dlgpack
