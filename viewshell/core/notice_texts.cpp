/*
 * Turns codes, paths and counts from the player, recorder, sharing and start-up into the
 * operator's notices. Each function looks up a key in the language pack through text(), which
 * falls back to the key itself. It then fills that text through s_platform::format_checked, whose
 * letter string names, in order, the kinds of the arguments that follow. Paths are cut to their
 * file names first. The list builders join one paragraph per entry with newlines and names with
 * commas, and notice_size measures such a finished text line by line in a font.
 */
#include "viewshell/core/notice_texts.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/wformat.h"
#include "shared/fourcc.h"
#include "shared/i_font.h"
#include "shared/i_lang_controller.h"

namespace s_core::s_app {

namespace {

// The size limit given to every formatting call in this file.
constexpr size_t text_limit = 1024;

// With no language, or no entry for the key, the key itself is returned with each byte widened to
// one wchar_t, so a missing text still shows which key was wanted.
std::wstring text(s_resources::i_language* language, const char* key) {
  const wchar_t* t = language ? language->get_text(key) : nullptr;
  return t ? t : std::wstring(key, key + std::char_traits<char>::length(key));
}

// The file by its name: the folder says nothing the operator needs.
std::wstring file_name_of(const std::wstring& path) {
  // Both slash kinds count as separators. A path with neither, or an empty one, comes back whole,
  // and a path ending in a slash gives an empty name.
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Seconds into a recording as hh:mm:ss.
std::wstring clock_text(uint32_t s) {
  // Hours are not wrapped: 3725 s gives 01:02:05, and 360000 s gives 100:00:00, since %02u only
  // pads to two digits.
  return s_platform::format_wide(text_limit, L"%02u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
}

} // namespace

std::wstring play_reason_text(s_resources::i_language* language, uint32_t code) {
  // Known codes map to their language keys by a linear search over this table, which is built once
  // on the first call.
  static const std::pair<uint32_t, const char*> reasons[] = {
      {fourcc("FSOP"), "loc_reason_cannot_open"},    {fourcc("FSFO"), "loc_reason_empty"},
      {fourcc("FSCR"), "loc_reason_short_read"},     {fourcc("NKVR"), "loc_reason_bad_header"},
      {fourcc("GKVR"), "loc_reason_other_kind"},     {fourcc("RKVR"), "loc_reason_bad_records"},
      {fourcc("NPEM"), "loc_reason_bad_marks"},      {fourcc("CKVR"), "loc_reason_bad_settings"},
      {fourcc("EKVR"), "loc_reason_no_lines"},       {fourcc("NKTB"), "loc_reason_not_tape"},
      {fourcc("TKVR"), "loc_reason_cut_short"},      {fourcc("IKVR"), "loc_reason_bad_index"},
      {fourcc("JPEM"), "loc_reason_bad_marks_file"},
  };
  for (const auto& [known, key] : reasons)
    if (known == code)
      return text(language, key);
  // An unknown code is spelled by its four bytes, highest first, each widened to a character:
  // 0x41424344 gives ABCD.
  std::wstring letters;
  for (int shift = 24; shift >= 0; shift -= 8)
    letters += wchar_t((code >> shift) & 0xFF);
  return s_platform::format_checked(text_limit, text(language, "loc_reason_code").c_str(), L"s",
                                    letters.c_str());
}

std::wstring reading_text(s_resources::i_language* language, const std::wstring& path, unsigned percent) {
  return s_platform::format_checked(text_limit, text(language, "loc_msg_reading_file").c_str(), L"sd",
                                    file_name_of(path).c_str(), int(percent));
}

std::wstring play_refused_text(s_resources::i_language* language, const std::wstring& path, uint32_t code) {
  return s_platform::format_checked(text_limit, text(language, "loc_msg_file_refused").c_str(), L"ss",
                                    file_name_of(path).c_str(), play_reason_text(language, code).c_str());
}

// A file that plays was a recording: a header that is not one's is then
// damaged, and the damage says so.
std::wstring play_damaged_text(s_resources::i_language* language, const std::wstring& path, uint32_t code) {
  // A header code is worded as damage here rather than as a refusal; every other code takes the
  // same words as play_refused_text.
  const std::wstring reason =
      code == fourcc("NKVR") ? text(language, "loc_reason_damaged_header") : play_reason_text(language, code);
  return s_platform::format_checked(text_limit, text(language, "loc_msg_file_damaged").c_str(), L"ss",
                                    file_name_of(path).c_str(), reason.c_str());
}

std::wstring play_skipped_text(s_resources::i_language* language, const std::wstring& path,
                               const s_skipped_damage& damage) {
  // offset and skipped go in as decimal text, so values beyond int's range print whole; only the
  // count of places is passed as an int.
  const std::wstring at = clock_text(damage.seconds);
  return s_platform::format_checked(text_limit, text(language, "loc_msg_file_skipped").c_str(), L"ssssd",
                                    file_name_of(path).c_str(), at.c_str(),
                                    std::to_wstring(damage.offset).c_str(),
                                    std::to_wstring(damage.skipped).c_str(), int(damage.places));
}

std::wstring play_cut_text(s_resources::i_language* language, const std::wstring& path, uint32_t seconds,
                           uint32_t offset) {
  return s_platform::format_checked(text_limit, text(language, "loc_msg_file_cut").c_str(), L"sss",
                                    file_name_of(path).c_str(), clock_text(seconds).c_str(),
                                    std::to_wstring(offset).c_str());
}

std::wstring marks_lost_text(s_resources::i_language* language, const std::wstring& path, uint32_t lost) {
  return s_platform::format_checked(text_limit, text(language, "loc_msg_marks_lost").c_str(), L"sd",
                                    file_name_of(path).c_str(), int(lost));
}

std::wstring marks_unread_text(s_resources::i_language* language, const std::wstring& path) {
  return s_platform::format_checked(text_limit, text(language, "loc_msg_marks_unread").c_str(), L"s",
                                    file_name_of(path).c_str());
}

std::wstring mark_not_kept_text(s_resources::i_language* language, const std::wstring& path) {
  return s_platform::format_checked(text_limit, text(language, "loc_msg_mark_not_kept").c_str(), L"s",
                                    file_name_of(path).c_str());
}

std::wstring recording_stopped_text(s_resources::i_language* language, bool disk_full,
                                    const std::wstring& path) {
  // A full disk with no file means recording never began, so that text takes no file name. A
  // failure that is not a full disk, with an empty path, still formats with an empty name.
  if (disk_full && path.empty())
    return text(language, "loc_msg_disk_full_not_started");
  return s_platform::format_checked(
      text_limit, text(language, disk_full ? "loc_msg_disk_full" : "loc_msg_record_failed").c_str(), L"s",
      file_name_of(path).c_str());
}

std::wstring sharing_awaited_text(s_resources::i_language* language, const std::wstring& address) {
  return s_platform::format_checked(text_limit, text(language, "loc_msg_sharing_awaited").c_str(), L"s",
                                    address.c_str());
}

std::wstring sharing_other_server_text(s_resources::i_language* language, const std::wstring& address,
                                       bool own) {
  // own picks the wording for a station whose own transceivers answer; both texts take only the
  // address.
  const char* key = own ? "loc_msg_sharing_other_server" : "loc_msg_sharing_other_server_no_own";
  return s_platform::format_checked(text_limit, text(language, key).c_str(), L"s", address.c_str());
}

std::wstring sharing_served_title(s_resources::i_language* language, const std::wstring& address) {
  return s_platform::format_checked(text_limit, text(language, "loc_sharing_served_title").c_str(), L"s",
                                    address.c_str());
}

std::wstring sharing_no_lines_title(s_resources::i_language* language, const std::wstring& address) {
  return s_platform::format_checked(text_limit, text(language, "loc_sharing_no_lines").c_str(), L"s",
                                    address.c_str());
}

std::wstring sharing_server_changed_text(s_resources::i_language* language, const std::wstring& address,
                                         const std::wstring& was) {
  return s_platform::format_checked(text_limit, text(language, "loc_msg_sharing_server_changed").c_str(),
                                    L"ss", address.c_str(), was.c_str());
}

std::wstring sharing_unshown_text(s_resources::i_language* language, const std::wstring& address,
                                  const std::vector<std::wstring>& transceivers) {
  // The names are joined as names_listed gives them; an empty list leaves that slot empty.
  return s_platform::format_checked(text_limit, text(language, "loc_msg_sharing_unshown").c_str(), L"ss",
                                    address.c_str(), names_listed(transceivers).c_str());
}

std::wstring names_listed(const std::vector<std::wstring>& names) {
  std::wstring listed;
  // A comma and space go only between names, so one name comes back bare and an empty vector gives
  // an empty string.
  for (const std::wstring& name : names)
    listed += (listed.empty() ? L"" : L", ") + name;
  return listed;
}

std::wstring absent_devices_text(s_resources::i_language* language,
                                 const std::vector<s_absent_devices>& absent) {
  std::wstring said;
  for (const s_absent_devices& a : absent) {
    // The device list feeds only the missing-module text. A repeated id uses the first device
    // alone, or an empty id when the entry lists none.
    std::wstring devices;
    for (const std::wstring& id : a.devices)
      devices += (devices.empty() ? L"" : L", ") + id;
    const std::wstring id = a.devices.empty() ? std::wstring() : a.devices.front();
    // Paragraphs are separated by a newline, never led or trailed by one, so an empty input
    // returns an empty string.
    said += (said.empty() ? L"" : L"\n") +
            (a.repeated_id
                 ? s_platform::format_checked(text_limit, text(language, "loc_msg_device_id_twice").c_str(),
                                              L"ss", id.c_str(), a.module.c_str())
                 : s_platform::format_checked(text_limit, text(language, "loc_msg_module_missing").c_str(),
                                              L"ss", a.module.c_str(), devices.c_str()));
  }
  return said;
}

std::wstring absent_links_text(s_resources::i_language* language, const std::vector<s_absent_links>& absent) {
  std::wstring said;
  for (const s_absent_links& a : absent) {
    std::wstring named;
    // The devices that name the module's links are listed when there are any; otherwise the links'
    // own ids stand in.
    for (const std::wstring& id : a.users.empty() ? a.links : a.users)
      named += (named.empty() ? L"" : L", ") + id;
    said += (said.empty() ? L"" : L"\n") +
            s_platform::format_checked(text_limit, text(language, "loc_msg_link_module_missing").c_str(),
                                       L"ss", a.module.c_str(), named.c_str());
  }
  return said;
}

std::wstring doubled_links_text(s_resources::i_language* language, const std::vector<s_doubled_link>& links) {
  // Names one side by its devices, or by the given link when no device names it; the taker side
  // thus falls back to taken_by.
  const auto named = [](const std::vector<std::wstring>& users, const std::wstring& link) {
    std::wstring said;
    for (const std::wstring& id : users)
      said += (said.empty() ? L"" : L", ") + id;
    return said.empty() ? link : said;
  };
  std::wstring said;
  for (const s_doubled_link& l : links)
    said += (said.empty() ? L"" : L"\n") +
            s_platform::format_checked(text_limit, text(language, "loc_msg_link_doubled").c_str(), L"ssss",
                                       named(l.users, l.id).c_str(), named(l.taker_users, l.taken_by).c_str(),
                                       l.receives.c_str(), l.id.c_str());
  return said;
}

std::wstring defaulted_numbers_text(s_resources::i_language* language, const std::wstring& device,
                                    const std::wstring& refused) {
  std::wstring said;
  for (size_t start = 0; start < refused.size();) {
    // Each newline-separated line becomes its own paragraph. Empty lines, from a trailing newline
    // or two newlines in a row, are skipped, so "a\n\nb\n" yields two.
    const size_t end = std::min(refused.find(L'\n', start), refused.size());
    if (end > start)
      said += (said.empty() ? L"" : L"\n") +
              s_platform::format_checked(text_limit, text(language, "loc_msg_number_refused").c_str(), L"ss",
                                         device.c_str(), refused.substr(start, end - start).c_str());
    start = end + 1;
  }
  return said;
}

std::wstring refused_transceiver_text(s_resources::i_language* language, const std::wstring& device,
                                      const std::wstring& answer) {
  std::vector<std::wstring> fields;
  // Splits on tabs and keeps empty fields: a\tb\t\td\te gives five fields with the third empty. A
  // trailing tab adds one more empty field, and an empty answer gives none.
  for (size_t start = 0; start <= answer.size() && !answer.empty();) {
    const size_t end = std::min(answer.find(L'\t', start), answer.size());
    fields.push_back(answer.substr(start, end - start));
    start = end + 1;
  }
  // Anything but exactly five fields yields an empty text, just as an empty answer does.
  if (fields.size() != 5)
    return {};
  // Puts the answered value first and the configured one second into the key's text.
  const auto differs = [&](const char* key, const std::wstring& configured, const std::wstring& answered) {
    return s_platform::format_checked(text_limit, text(language, key).c_str(), L"ss", answered.c_str(),
                                      configured.c_str());
  };
  std::wstring answered;
  // Fields 1 and 2 are the configured serial and type, and fields 3 and 4 the answered ones. Only
  // the parts that differ are named, comma-joined; if none differ, the notice carries an empty
  // list.
  if (fields[1] != fields[3])
    answered = differs("loc_transceiver_serial_differs", fields[1], fields[3]);
  if (fields[2] != fields[4])
    answered +=
        (answered.empty() ? L"" : L", ") + differs("loc_transceiver_type_differs", fields[2], fields[4]);
  return s_platform::format_checked(text_limit, text(language, "loc_msg_transceiver_refused").c_str(), L"sss",
                                    device.c_str(), fields[0].c_str(), answered.c_str());
}

std::wstring refused_links_text(s_resources::i_language* language, const std::vector<s_refused_link>& links) {
  std::wstring said;
  for (const s_refused_link& l : links)
    said += (said.empty() ? L"" : L"\n") +
            s_platform::format_checked(text_limit, text(language, "loc_msg_link_refused").c_str(), L"sss",
                                       l.id.c_str(), l.kind.c_str(), l.param.c_str());
  return said;
}

// Width is the sum of each glyph's before, advance and after on a line, and the widest line is
// kept. Characters the font lacks add nothing. Each newline starts a line, so a trailing one adds
// an empty line.
s_notice_size notice_size(s_graph::i_font* font, const std::wstring& text, int padding) {
  float widest = 0, width = 0;
  int lines = 1;
  for (wchar_t c : text) {
    if (c == L'\n') {
      widest = std::max(widest, width);
      width = 0;
      ++lines;
    } else if (const s_graph::s_font_glyph* g = font ? font->glyph(int(c)) : nullptr) {
      width += g->before + g->advance + g->after;
    }
  }
  widest = std::max(widest, width);
  // Without a font every line is 0 wide and 18 tall: two lines with padding 14 give a height of
  // ceil(36) + 28 = 64.
  const float line = font ? font->line_height() : 18.0f;
  // Both sizes are rounded up before the padding is added on each side.
  return {int(std::ceil(widest)) + 2 * padding, int(std::ceil(line * float(lines))) + 2 * padding};
}

} // namespace s_core::s_app
