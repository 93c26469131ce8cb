/*
 * Keeps, for each output formatter, the newest well-formed sentence of the one talker allowed to
 * hold it, all under one mutex. on_sentence finds the talker's entry or else the formatter's "*"
 * template. It refuses a relayed sentence where an own sentence or another talker already holds
 * the formatter. It checks the bytes with the input's own parser, then stores them in the talker's
 * entry or in a new entry made beside the template. write_pending in the header hands out what is
 * pending and releases quiet talkers; drop_pending forgets what waits.
 */
#include "devices/nmea/s_nmea_outputs.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "devices/nmea/nmea_decode.h"
#include "shared/s_logger.h"

namespace s_core::s_nmea {

using namespace s_core::s_logger;

namespace {

// Characters are compared one for one, reading each narrow char as unsigned so that bytes above
// 127 do not turn negative; the lengths must match too, so "GP" never equals "GPS".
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
  // A configured formatter starts as one "*" template with no bytes and nothing pending; the
  // entries of talkers are added beside it by on_sentence.
  m_entries.push_back(s_entry{L"*", formatter, false, false, false, {}});
}

bool s_nmea_outputs::empty() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_entries.empty();
}

s_nmea_outputs::e_taken s_nmea_outputs::check(const std::wstring& talker, const std::wstring& formatter,
                                              const uint8_t* bytes, uint32_t size) {
  // The length bound also keeps the copy below inside the 82-byte text; 8 bytes is the least
  // parse_header accepts.
  if (!bytes || size < 8 || size > max_sentence || (bytes[0] != '$' && bytes[0] != '!') ||
      bytes[size - 2] != '\r' || bytes[size - 1] != '\n')
    return malformed;
  char text[max_sentence];
  std::memcpy(text, bytes, size);
  text[0] = '$'; // an encapsulated sentence ("!") has the same form
  // A CR or LF before the final pair would let one packet put two lines on the link.
  if (std::find_if(text, text + size - 2, [](char c) { return c == '\r' || c == '\n'; }) != text + size - 2)
    return malformed;
  bool valid = false;
  if (!m_check.parse_header(text, size))
    return malformed;
  m_check.parse_fields(text, size, valid);
  if (!valid || !same_text(talker, m_check.talker()) || !same_text(formatter, m_check.formatter()))
    return malformed;
  // A value out of range gets its own answer so that the caller can count it apart from malformed
  // bytes; a sentence carrying no value at all counts as malformed.
  if (refused_quantities(m_check).any() || rmc_relay_refusal(m_check))
    return out_of_range;
  return carries_no_value(m_check) ? malformed : taken;
}

// A talker's own entry is returned at once. Otherwise the "*" template is returned, or null when
// the formatter is no output: with only a "RMC" template, a "GGA" sentence gets null.
s_nmea_outputs::s_entry* s_nmea_outputs::entry_of(const std::wstring& talker, const std::wstring& formatter) {
  s_entry* formatter_template = nullptr;
  for (s_entry& e : m_entries) {
    if (e.formatter != formatter)
      continue;
    if (e.talker == talker)
      return &e;
    if (e.talker == L"*")
      formatter_template = &e;
  }
  return formatter_template;
}

// Only entries of concrete talkers count; the template itself never holds a formatter.
bool s_nmea_outputs::held_by_other(const std::wstring& talker, const std::wstring& formatter) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [&](const s_entry& e) {
    return e.formatter == formatter && e.talker != L"*" && e.talker != talker;
  });
}

void s_nmea_outputs::tell_other_talker(s_entry& formatter_template, const std::wstring& talker) {
  // Logged once for each formatter template, however many talkers are refused.
  if (formatter_template.held_told)
    return;
  formatter_template.held_told = true;
  log_f(L"NMEA output: '%s%s' sentences are not written, the formatter goes out from one talker", L"", 0,
        INFO, talker.c_str(), formatter_template.formatter.c_str());
}

s_nmea_outputs::e_taken s_nmea_outputs::on_sentence(const std::wstring& talker, const std::wstring& formatter,
                                                    const uint8_t* bytes, uint32_t size, bool own) {
  std::lock_guard<std::mutex> hold(m_lock);
  s_entry* entry = entry_of(talker, formatter);
  if (!entry)
    return not_an_output;
  if (entry->own && !own) {
    if (!entry->held_told)
      log_f(
          L"NMEA output: '%s%s' sentences of input lines are not written, the station's own take their place",
          L"", 0, INFO, talker.c_str(), formatter.c_str());
    entry->held_told = true;
    return held_by_own;
  }
  // Only a sentence that falls to the template can meet another holder. Own sentences skip this
  // because they take the formatter over below.
  if (!own && entry->talker == L"*" && held_by_other(talker, formatter)) {
    tell_other_talker(*entry, talker);
    return other_talker;
  }
  // The form is checked only after the holding rules, so a refused talker's sentence is never
  // parsed.
  if (const e_taken checked = check(talker, formatter, bytes, size); checked != taken)
    return checked;
  // An existing talker entry reuses its byte vector; pending marks it for the next write_pending,
  // and own, once set, stays set.
  if (entry->talker != L"*") {
    entry->bytes.assign(bytes, bytes + size);
    entry->pending = true;
    entry->own = entry->own || own;
    return taken;
  }
  if (own) // the station's own measurement takes the formatter from a relayed talker
    std::erase_if(m_entries,
                  [&](const s_entry& e) { return e.formatter == formatter && e.talker != L"*" && !e.own; });
  // The cap counts templates as well; the log line is written for the first refusal only.
  if (m_entries.size() >= max_entries) {
    if (!m_full_logged)
      log_f(L"NMEA output: more than %u talker and formatter pairs, sentences of talker '%s' not written",
            L"", 0, WARNING, unsigned(max_entries), talker.c_str());
    m_full_logged = true;
    return not_an_output;
  }
  // The new entry is pending at once, so it goes out in the next output period.
  m_entries.push_back(
      s_entry{talker, formatter, true, own, false, std::vector<uint8_t>(bytes, bytes + size)});
  return taken;
}

void s_nmea_outputs::release_quiet_talkers() {
  // Templates and own entries stay, so the formatter can be claimed again by the next talker
  // heard. Runs with the lock held, from write_pending.
  std::erase_if(m_entries, [](const s_entry& e) {
    return e.talker != L"*" && !e.own && e.quiet_periods >= talker_release_periods;
  });
}

// The bytes stay; with pending cleared nothing is written until a new sentence arrives.
void s_nmea_outputs::drop_pending() {
  std::lock_guard<std::mutex> hold(m_lock);
  for (s_entry& e : m_entries)
    e.pending = false;
}

} // namespace s_core::s_nmea
