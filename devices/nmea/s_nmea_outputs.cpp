#include "devices/nmea/s_nmea_outputs.h"

#include "shared/s_logger.h"

namespace s_core::s_nmea {

using namespace s_core::s_logger;

void s_nmea_outputs::add_formatter(const std::wstring& formatter) {
  std::lock_guard<std::mutex> hold(m_lock);
  for (const s_entry& e : m_entries)
    if (e.formatter == formatter)
      return;
  m_entries.push_back(s_entry{L"*", formatter, false, {}});
}

bool s_nmea_outputs::empty() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_entries.empty();
}

void s_nmea_outputs::on_sentence(const std::wstring& talker, const std::wstring& formatter,
                                 const uint8_t* bytes, uint32_t size) {
  std::lock_guard<std::mutex> hold(m_lock);
  bool wanted = false;
  for (s_entry& e : m_entries) {
    if (e.formatter != formatter)
      continue;
    if (e.talker == talker) {
      e.bytes.assign(bytes, bytes + size);
      e.pending = true;
      return;
    }
    wanted = wanted || e.talker == L"*";
  }
  if (!wanted)
    return;
  if (m_entries.size() >= max_entries) {
    if (!m_full_logged)
      log_f(L"NMEA output: more than %u talker and formatter pairs, sentences of talker '%s' not written",
            L"", 0, WARNING, unsigned(max_entries), talker.c_str());
    m_full_logged = true;
    return;
  }
  m_entries.push_back(s_entry{talker, formatter, true, std::vector<uint8_t>(bytes, bytes + size)});
}

} // namespace s_core::s_nmea
