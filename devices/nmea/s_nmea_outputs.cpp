#include "devices/nmea/s_nmea_outputs.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "shared/s_logger.h"

namespace s_core::s_nmea {

using namespace s_core::s_logger;

namespace {

bool same_text(const std::wstring& wide, std::string_view narrow) {
  return std::equal(wide.begin(), wide.end(), narrow.begin(), narrow.end(),
                    [](wchar_t w, char c) { return w == static_cast<unsigned char>(c); });
}

} // namespace

void s_nmea_outputs::add_formatter(const std::wstring& formatter) {
  std::lock_guard<std::mutex> hold(m_lock);
  for (const s_entry& e : m_entries)
    if (e.formatter == formatter)
      return;
  m_entries.push_back(s_entry{L"*", formatter, false, false, false, {}});
}

bool s_nmea_outputs::empty() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_entries.empty();
}

bool s_nmea_outputs::well_formed(const std::wstring& talker, const std::wstring& formatter,
                                 const uint8_t* bytes, uint32_t size) {
  if (!bytes || size < 8 || size > max_sentence || (bytes[0] != '$' && bytes[0] != '!') ||
      bytes[size - 2] != '\r' || bytes[size - 1] != '\n')
    return false;
  char text[max_sentence];
  std::memcpy(text, bytes, size);
  text[0] = '$'; // an encapsulated sentence ("!") has the same form
  if (std::find_if(text, text + size - 2, [](char c) { return c == '\r' || c == '\n'; }) != text + size - 2)
    return false;
  bool valid = false;
  if (!m_check.parse_header(text, size))
    return false;
  m_check.parse_fields(text, size, valid);
  return valid && same_text(talker, m_check.talker()) && same_text(formatter, m_check.formatter());
}

s_nmea_outputs::e_taken s_nmea_outputs::on_sentence(const std::wstring& talker, const std::wstring& formatter,
                                                    const uint8_t* bytes, uint32_t size, bool own) {
  std::lock_guard<std::mutex> hold(m_lock);
  s_entry* exact = nullptr;
  bool wanted = false;
  for (s_entry& e : m_entries) {
    if (e.formatter != formatter)
      continue;
    if (e.talker == talker) {
      exact = &e;
      break;
    }
    wanted = wanted || e.talker == L"*";
  }
  if (!exact && !wanted)
    return not_an_output;
  if (exact && exact->own && !own) {
    if (!exact->held_told)
      log_f(
          L"NMEA output: '%s%s' sentences of input lines are not written, the station's own take their place",
          L"", 0, INFO, talker.c_str(), formatter.c_str());
    exact->held_told = true;
    return held_by_own;
  }
  if (!well_formed(talker, formatter, bytes, size))
    return malformed;
  if (exact) {
    exact->bytes.assign(bytes, bytes + size);
    exact->pending = true;
    exact->own = exact->own || own;
    return taken;
  }
  if (m_entries.size() >= max_entries) {
    if (!m_full_logged)
      log_f(L"NMEA output: more than %u talker and formatter pairs, sentences of talker '%s' not written",
            L"", 0, WARNING, unsigned(max_entries), talker.c_str());
    m_full_logged = true;
    return not_an_output;
  }
  m_entries.push_back(
      s_entry{talker, formatter, true, own, false, std::vector<uint8_t>(bytes, bytes + size)});
  return taken;
}

void s_nmea_outputs::drop_pending() {
  std::lock_guard<std::mutex> hold(m_lock);
  for (s_entry& e : m_entries)
    e.pending = false;
}

} // namespace s_core::s_nmea
