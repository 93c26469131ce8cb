#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shared/i_config.h"

namespace s_core::s_graph {
class i_font;
}
namespace s_core::s_resources {
class i_language;
}

// What the operator is told on screen of a recording being played or made,
// in the language pack's words: the file by its name and the reason by the
// code the player or the recorder gave. A text of the pack that does not
// hold the conversions its caller fills in is shown as it stands, followed
// by what would have gone into it.
namespace s_core::s_app {

// The reason a player gave for a file, by its four-letter code: the
// players' and the readers' codes each have their words; another code is
// shown by its letters.
std::wstring play_reason_text(s_resources::i_language* language, uint32_t code);
// The chosen file is being read: per cent read so far.
std::wstring reading_text(s_resources::i_language* language, const std::wstring& path, unsigned percent);
// The chosen file cannot be played.
std::wstring play_refused_text(s_resources::i_language* language, const std::wstring& path, uint32_t code);
// The chosen file plays, but damage was met while reading it.
std::wstring play_damaged_text(s_resources::i_language* language, const std::wstring& path, uint32_t code);
// The chosen file plays, but its records were read past damaged places:
// the first of them (seconds into the recording, byte of the file), the
// bytes skipped in all and how many places.
struct s_skipped_damage {
  uint32_t seconds = 0;
  uint32_t offset = 0;
  uint32_t skipped = 0;
  uint32_t places = 0;
};
std::wstring play_skipped_text(s_resources::i_language* language, const std::wstring& path,
                               const s_skipped_damage& damage);
// The chosen file plays, but it was cut short: it ends at byte `offset`,
// `seconds` into the recording.
std::wstring play_cut_text(s_resources::i_language* language, const std::wstring& path, uint32_t seconds,
                           uint32_t offset);
// The chosen file plays, but `lost` of the marks it counts cannot be read
// back.
std::wstring marks_lost_text(s_resources::i_language* language, const std::wstring& path, uint32_t lost);
// The chosen file plays, but its marks may be lost beyond those counted:
// the blocks that lead to them are damaged.
std::wstring marks_unread_text(s_resources::i_language* language, const std::wstring& path);
// A mark set while recording could not be kept in the file: the line it was
// set on is not in it.
std::wstring mark_not_kept_text(s_resources::i_language* language, const std::wstring& path);
// Recording stopped by itself: the disk is full, or the file cannot be
// written (or made). A full disk without a file: no recording was started.
std::wstring recording_stopped_text(s_resources::i_language* language, bool disk_full,
                                    const std::wstring& path);

// A station that could serve its own transceivers waits for the sharing
// server another station announces at `address`.
std::wstring sharing_awaited_text(s_resources::i_language* language, const std::wstring& address);

// A station that serves hears another sharing server announce itself at
// `address`; worded by whether its own transceivers answer (`own`).
std::wstring sharing_other_server_text(s_resources::i_language* language, const std::wstring& address,
                                       bool own);

// A client station's title: the server at `address` it is connected to,
// or, while that server sends no echo lines, that it has none. The address
// comes first and the words are few: the title's box is narrow, and the
// address must read whole.
std::wstring sharing_served_title(s_resources::i_language* language, const std::wstring& address);
std::wstring sharing_no_lines_title(s_resources::i_language* language, const std::wstring& address);
// A client station is served by the server at `address` now, no longer by
// the one at `was`: what it draws jumps there.
std::wstring sharing_server_changed_text(s_resources::i_language* language, const std::wstring& address,
                                         const std::wstring& was);
// A client station's server at `address` shares `transceivers` the
// station is not configured for, which it does not draw.
std::wstring sharing_unshown_text(s_resources::i_language* language, const std::wstring& address,
                                  const std::vector<std::wstring>& transceivers);
// Names one after another, comma-separated, as the notices list them.
std::wstring names_listed(const std::vector<std::wstring>& names);

// Devices start-up left out, one paragraph each: a device module that could
// not be loaded and its devices, a device whose id an earlier one holds.
// Empty when none.
std::wstring absent_devices_text(s_resources::i_language* language,
                                 const std::vector<s_absent_devices>& absent);
// Links start-up left out for a parameter their module cannot read, one
// paragraph each. Empty when none.
std::wstring refused_links_text(s_resources::i_language* language, const std::vector<s_refused_link>& links);

// Links start-up left out because another already receives what they
// would (two transceivers at one address): a paragraph each, naming the
// devices of both (the links where no device names them). Empty when none.
std::wstring doubled_links_text(s_resources::i_language* language, const std::vector<s_doubled_link>& links);

// Links start-up left out, one paragraph a link module that could not be
// loaded, with the devices that name its links (or the links themselves
// when no device does). Empty when none.
std::wstring absent_links_text(s_resources::i_language* language, const std::vector<s_absent_links>& absent);
// The numbers of a transceiver's configuration that could not be taken and
// are read as 0, given one a line as the file has them
// (`lf_freq freq="4294967297"`): a line each. Empty when none.
// A transceiver refused for answering the connect as another one, as its
// device answers "refused_transceiver" (the address it answered from, the
// configured serial number and type, the answered ones, tab-separated).
// Empty for an empty answer.
std::wstring refused_transceiver_text(s_resources::i_language* language, const std::wstring& device,
                                      const std::wstring& answer);
std::wstring defaulted_numbers_text(s_resources::i_language* language, const std::wstring& device,
                                    const std::wstring& refused);

// The notice's size for a text in its font at scale 1: its widest line and
// its lines (the pack's own line breaks), the padding round them.
constexpr int notice_padding = 14;
struct s_notice_size {
  int width = 0, height = 0;
};
s_notice_size notice_size(s_graph::i_font* font, const std::wstring& text, int padding = notice_padding);

} // namespace s_core::s_app
