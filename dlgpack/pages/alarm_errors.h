#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/wxdialogs/dialog_view.h"
#include "shared/s_data_navigation.h"

namespace s_core::s_dlgpack {

// The alarm page's error list: the status messages still active, one row
// each. A message is the same as a kept one when code, kind, value and
// source agree; it then replaces it. One not kept is taken only when it
// reports a condition that is not cleared. A row goes when its message is
// cleared; a message that comes back gets a row at the end again. At most
// max_kept messages are kept: beyond that a kept one without a row makes
// room, or, when every one has a row, the new one is not taken. UI thread
// only.
class s_alarm_error_list {
public:
  static constexpr size_t max_kept = 256;
  // Longest source text shown.
  static constexpr size_t max_source = 63;

  // The source of a message as shown: a transceiver's serial, or its text.
  using t_source = std::function<std::wstring(const std::wstring& text)>;

  // False when the message was not taken and nothing changed.
  bool take(const s_data::s_message_struct& message);
  // The rows as they stand after the messages taken so far: the time, and
  // the text of the message's code with its source (texts by code; a code
  // without one gives "code (source)").
  std::vector<s_dialogs::t_row> rows(const std::map<uint32_t, std::wstring>& texts, const t_source& source);
  void clear();

private:
  struct s_item {
    s_data::s_message_struct message;
    int row = -1; // -1: none
  };
  bool cleared(const s_item& item) const {
    return (item.message.flags & s_data::s_message_struct::condition_cleared) != 0;
  }
  bool make_room();

  std::vector<std::unique_ptr<s_item>> m_items; // in arrival order
  std::vector<s_item*> m_rows;                  // by row
};

} // namespace s_core::s_dlgpack
