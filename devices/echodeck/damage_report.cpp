#include "devices/echodeck/damage_report.h"

#include <algorithm>

#include "devices/echodeck/record_texts.h"
#include "shared/s_logger.h"

namespace s_core::s_devices {

namespace {

// Time stamps are hundredths of a second; a place before any line lies at
// the start.
uint64_t hundredths_into(const s_kvr700_file& reader, uint64_t time) {
  const s_recorder::s_index_table* table = reader.index().table(reader.selected());
  const uint64_t first = table && !table->entries.empty() ? table->entries.front().timestamp : time;
  return time > first ? time - first : 0;
}

} // namespace

s_damage_report damage_of(const s_kvr700_file& reader) {
  s_damage_report report;
  if (reader.gaps().empty())
    return report;
  const s_kvr700_file::s_gap& first = reader.gaps().front();
  report.places = reader.gap_count();
  report.offset = uint32_t(std::min<uint64_t>(first.at, UINT32_MAX));
  report.seconds = uint32_t(std::min<uint64_t>(hundredths_into(reader, first.time) / 100, UINT32_MAX));
  report.skipped = uint32_t(std::min<uint64_t>(reader.skipped_bytes(), UINT32_MAX));
  return report;
}

void log_damage(const s_kvr700_file& reader, const std::wstring& file, const std::wstring& device) {
  uint32_t logged = 0;
  for (const s_kvr700_file::s_gap& gap : reader.gaps()) {
    if (logged++ == damage_lines)
      break;
    const uint64_t into = hundredths_into(reader, gap.time);
    s_logger::log_f(L"File '%s' is damaged at byte %llu (%s into the recording): %llu bytes skipped, the "
                    L"records behind them play (device '%s')",
                    L"", 0, s_logger::ERROR, file.c_str(), static_cast<unsigned long long>(gap.at),
                    record_span_text(0, into).c_str(), static_cast<unsigned long long>(gap.skipped),
                    device.c_str());
  }
  if (reader.gap_count() > damage_lines)
    s_logger::log_f(L"File '%s' has %u damaged places in all: %llu bytes skipped (device '%s')", L"", 0,
                    s_logger::ERROR, file.c_str(), unsigned(reader.gap_count()),
                    static_cast<unsigned long long>(reader.skipped_bytes()), device.c_str());
}

} // namespace s_core::s_devices
