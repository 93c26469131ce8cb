/*
 * Turns what a record file's reader found wrong into two outputs: a compact report for the
 * application's notice, and error lines for the log. damage_of gathers the cut-short end, one
 * damaged place and the mark losses into 32-bit fields, clamping larger values. Each log function
 * writes the lines for one kind of damage. Every time stamp shown goes through hundredths_into, so
 * positions are measured from the first line, never from zero.
 */
#include "devices/echodeck/damage_report.h"

#include <algorithm>

#include "devices/echodeck/record_texts.h"
#include "devices/recorder/format/s_mark_journal.h"
#include "shared/s_logger.h"

namespace s_core::s_devices {

namespace {

// Time stamps are hundredths of a second, counted from the first line; a
// place before any line lies at the start, and none lies past the last
// record (a stamp without a check may have been read whole, damaged).
uint64_t hundredths_into(const s_kvr700_file& reader, uint64_t time) {
  // A span end of zero applies no cap and leaves the time as given.
  if (reader.span_end() != 0)
    time = std::min(time, reader.span_end());
  const uint64_t first = reader.first_entry_time();
  // Example: first 1000, time 1550 gives 550 hundredths, which callers divide down to 5 seconds. A
  // first of zero, or a time at or before it, gives 0, which also keeps the unsigned subtraction
  // from wrapping.
  return first != 0 && time > first ? time - first : 0;
}

uint32_t clamped(uint64_t n) {
  // Values past the 32-bit range saturate rather than keep their low bits. A 5 GB offset reads as
  // 4294967295, not as a small number.
  return uint32_t(std::min<uint64_t>(n, UINT32_MAX));
}

} // namespace

// The cut fields are filled only for a file cut short, and the mark fields always. The place
// fields stay zero unless a place is given or kept.
s_damage_report damage_of(const s_kvr700_file& reader, const s_kvr700_file::s_gap* told) {
  s_damage_report report;
  if (reader.cut_short()) {
    report.cut_offset = clamped(reader.file_size());
    // Whole seconds, truncated: 12345 hundredths gives 123 seconds.
    report.cut_seconds = clamped(hundredths_into(reader, reader.last_record_time()) / 100);
  }
  if (!told && !reader.gaps().empty())
    told = &reader.gaps().front();
  report.marks_lost = reader.lost_marks();
  report.marks_unread = reader.marks_unread() ? 1 : 0;
  // Without a place, a report can still carry a cut or lost marks while places, offset, seconds
  // and skipped stay 0.
  if (!told)
    return report;
  // places is the reader's count, while offset and seconds describe only the one place named by
  // told.
  report.places = reader.gap_count();
  report.offset = clamped(told->at);
  report.seconds = clamped(hundredths_into(reader, told->time) / 100);
  // skipped is the reader's total over all places, not just the bytes at told.
  report.skipped = clamped(reader.skipped_bytes());
  return report;
}

void log_places(const s_kvr700_file& reader, const std::vector<s_kvr700_file::s_gap>& places,
                const std::wstring& file, const std::wstring& device) {
  // One line per entry given; nothing here checks whether a place was logged before.
  for (const s_kvr700_file::s_gap& gap : places)
    s_logger::log_f(L"File '%s' is damaged at byte %llu (%s into the recording): %llu bytes skipped, the "
                    L"records behind them play (device '%s')",
                    L"", 0, s_logger::ERROR, file.c_str(), static_cast<unsigned long long>(gap.at),
                    record_span_text(0, hundredths_into(reader, gap.time)).c_str(),
                    static_cast<unsigned long long>(gap.skipped), device.c_str());
}

void log_untold_places(const std::wstring& file, const std::wstring& device) {
  s_logger::log_f(L"File '%s' has more than %u damaged places: those further on are passed over without a "
                  L"line (device '%s')",
                  L"", 0, s_logger::ERROR, file.c_str(), unsigned(s_kvr700_file::max_gaps), device.c_str());
}

void log_cut(const s_kvr700_file& reader, const std::wstring& file, const std::wstring& device) {
  // The end told is the file's size; the time is that of the last record read.
  s_logger::log_f(L"File '%s' is cut short: it ends at byte %llu (%s into the recording); what was recorded "
                  L"before plays (device '%s')",
                  L"", 0, s_logger::ERROR, file.c_str(), static_cast<unsigned long long>(reader.file_size()),
                  record_span_text(0, hundredths_into(reader, reader.last_record_time())).c_str(),
                  device.c_str());
}

void log_damaged_marks(const s_kvr700_file& reader, const std::wstring& file, const std::wstring& device) {
  // This line stands apart from those below: it is written whether or not any damaged place is
  // also listed.
  if (reader.marks_unread())
    s_logger::log_f(L"File '%s': its marks cannot all be read, the blocks that lead to them are damaged and "
                    L"no marks are kept beside it; how many are lost is not known (device '%s')",
                    L"", 0, s_logger::ERROR, file.c_str(), device.c_str());
  // When the marks are kept beside the file, the mark lines name the journal's path instead of the
  // record file.
  const std::wstring where = reader.marks_beside() ? s_recorder::mark_journal_path(file) : file;
  // As many lines as for damaged places; a file damaged throughout gets
  // their count on one line more.
  const std::vector<uint64_t>& damaged = reader.damaged_marks();
  // If max_gaps were 16 and 40 places were damaged, 16 lines would name bytes and one more would
  // say 24 more places.
  const size_t told = std::min(damaged.size(), s_kvr700_file::max_gaps);
  for (size_t i = 0; i < told; ++i)
    s_logger::log_f(
        L"File '%s' is damaged at byte %llu: the marks there cannot be read back whole (device '%s')", L"", 0,
        s_logger::ERROR, where.c_str(), static_cast<unsigned long long>(damaged[i]), device.c_str());
  if (damaged.size() > told)
    s_logger::log_f(L"File '%s' is damaged at %u more places among its marks (device '%s')", L"", 0,
                    s_logger::ERROR, where.c_str(), unsigned(damaged.size() - told), device.c_str());
  const size_t kept = reader.marks().marks().size();
  // A lost count takes precedence. The reassurance that nothing is lost is written only for marks
  // kept beside the file that met damage.
  if (reader.lost_marks() != 0)
    s_logger::log_f(L"File '%s': %u marks are lost, %u are kept (device '%s')", L"", 0, s_logger::ERROR,
                    where.c_str(), reader.lost_marks(), unsigned(kept), device.c_str());
  else if (reader.marks_beside() && !damaged.empty())
    s_logger::log_f(L"File '%s' is damaged, but no mark is lost: %u are kept (device '%s')", L"", 0,
                    s_logger::ERROR, where.c_str(), unsigned(kept), device.c_str());
}

void log_index_damaged(const std::wstring& file, const std::wstring& device) {
  s_logger::log_f(L"File '%s': its stored index does not lead to its records; the index was rebuilt from the "
                  L"records (device '%s')",
                  L"", 0, s_logger::ERROR, file.c_str(), device.c_str());
}

} // namespace s_core::s_devices
