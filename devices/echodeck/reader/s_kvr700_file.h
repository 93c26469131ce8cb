#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "devices/echodeck/reader/kvr700_clock.h"
#include "devices/recorder/format/record_layout.h"
#include "devices/recorder/format/s_em_tables.h"
#include "devices/recorder/format/s_index_tables_sample.h"
#include "devices/recorder/format/s_io_file.h"
#include "shared/fourcc.h"
#include "shared/i_storage_packets.h"
#include "shared/s_result.h"
#include "shared/tpl_buff_dynamic_resize.h"

namespace s_core {

// Reads a record file back for the record player: checks the header, loads
// or rebuilds the index of the selected sample, loads the marks, publishes
// the initial packets, and then puts the records into the packet store one
// index entry at a time. Rewrites the file's closing part when marks were
// added during playback. It works on a file the player opens and closes.
//
// What it trusts of a file: nothing before checking it. Every record head is
// checked against the payload cap, the packed size against the raw size, and
// the record's end against the end of the records, before a buffer is sized
// from it. A record whose head is sound but whose payload does not read back
// is skipped with its code; the records after it still play. A file that
// was never finished (its writer was killed) has its index rebuilt by
// scanning up to its last complete record; so has a file whose header names
// blocks that are not there (a finished file cut short, a damaged offset),
// whose good blocks are still used; a file that ends before the end block
// its header names was cut short (cut_short()). A damaged record head among
// the records does not end them: the scan goes on at the next place that
// holds a sound head followed by another. Every damaged place passed over,
// while the index is rebuilt or while a file with its stored index plays,
// is kept with where it is and the bytes skipped (gaps()), once, and handed
// to the player as it is found (take_new_gaps()). Damaged marks or initial
// packets are reported and the records still play; a mark that does not
// read back whole is left out and its place kept (damaged_marks()), the
// other marks are kept; a mark table is read only as far as the file has
// entries.
//
// Not thread-safe except for the marks: the player's lock guards everything
// else. Marks arrive on the packet store's dispatcher thread and go straight
// into the mark table, which has its own lock (taken after the player's).
class s_kvr700_file final : public s_recorder::i_em_tables_listener {
public:
  static constexpr uint32_t code_bad_header = fourcc("NKVR");
  static constexpr uint32_t code_bad_record = fourcc("RKVR");
  static constexpr uint32_t code_bad_initial = fourcc("CKVR");
  // The file ends before the blocks its header names: it was cut short.
  static constexpr uint32_t code_cut_short = fourcc("TKVR");
  // The stored index does not hold (it does not unpack, or its entries do
  // not lead to the records they name): it was rebuilt by scanning.
  static constexpr uint32_t code_bad_index = fourcc("IKVR");
  // Damaged places kept with where they are; more are passed over untold.
  static constexpr size_t max_gaps = 256;

  // A damaged place among the records, passed over to the next record head
  // found behind it: where it begins, how many bytes were skipped, and the
  // time stamp of the last record read whole before it (0 when none).
  struct s_gap {
    uint64_t at;
    uint64_t skipped;
    uint64_t time;
  };

  // How far publish_state looks back: the ship's data comes once a second.
  static constexpr uint64_t state_lookback_time = 300;
  static constexpr uint32_t state_lookback_entries = 256;

  // Told between reads how far a load has come (bytes of the records read,
  // of `total`); false stops the load.
  using t_load_watch = std::function<bool(uint64_t done, uint64_t total)>;

  // What a step did.
  enum e_step : int {
    step_stopped = 0, // nothing to play: no index, or no file
    step_end = 1,     // the end of the records (or of the index): rewound
    step_played = 2,  // one entry delivered; the next step plays the next
  };

  // Reads and checks the header and the blocks it names behind the records
  // in `file`, which is the reader's file from now on. A header with
  // another version or more initial records than readers take is damaged
  // (damaged()), and its records are read as those of a file whose writer
  // never finished it; only a file where no record is found behind such a
  // header is refused ("NKVR"), as is one too short for a header. An end-block offset
  // below 100 counts as none; offsets of blocks that are not there are
  // dropped from the header image (damaged()). `path` names the file: the
  // marks kept beside a file without a mark table are read from there.
  bool open_header(s_result& result, s_recorder::s_io_file& file, const std::wstring& path = {});
  // Chooses the sample to play; drops the index tables and the marks.
  void select(uint8_t sample_id);
  // Index (stored, or rebuilt by scanning), marks (the file's table, or for
  // a file without one those its writer kept beside it) and initial packets (into
  // the store), then rewinds. A file without initial-packet records behind
  // its records (its writer never finished it) has the configurations it
  // begins with published instead, first, before its index is rebuilt. False
  // without an open file, or when the watch stopped the load. The result
  // gets the code of the first damage met (the header's code when it named
  // blocks that are not there); the file plays all the same.
  bool load(s_result& result, s_proto::i_storage_packets* store, const t_load_watch& watch = {});
  // The time stamps of the first record of an entry and of the last record
  // of a file whose writer never finished it, its last record found from
  // the end of the file (it must end there, whole). False when they cannot
  // be told.
  bool recorded_span(uint64_t& first, uint64_t& last);
  // Puts the records of the current entry into the store, tagged with the
  // entry's number, up to the record that opens the next entry (the first
  // entry also brings every record before it); then the marks of the entry
  // before (they follow the lines they belong to).
  e_step step(s_result& result, s_proto::i_storage_packets* store);
  // After a jump, what the recording shows at the current entry: the
  // entries before it, back to state_lookback_time (in hundredths of a
  // second, by the index's times) or state_lookback_entries, go into the
  // store as they would play, so every channel's line and depth, the ship's
  // data and the time are those recorded there; the position stays. At the
  // first entry, which nothing comes before, that entry is played (a step).
  void publish_state(s_result& result, s_proto::i_storage_packets* store);

  // Navigation over the entries of the selected sample.
  void rewind();
  void to_end();
  void forward(uint32_t n);
  void back(uint32_t n);

  // Writes the marks into the file behind its end block (appending an end
  // block when it has none) and points the header at it. The file must be
  // open for writing and its header just read by open_header.
  bool write_back(s_result& result);

  // A mark set during playback, under its own ping number (the entry's tag).
  void insert_mark(const s_recorder::t_mark& mark);
  bool marks_changed() const { return m_marks.changed(); }

  // Replays a mark into the store given as context.
  void on_mark(const s_recorder::t_mark* mark, void* context) override;

  const s_recorder::s_file_header& header() const { return m_header; }
  // The header as the file holds it, before the offsets of blocks that are
  // not there were dropped.
  const s_recorder::s_file_header& header_as_read() const { return m_header_read; }
  // Whether the header is damaged: it named blocks that are not there, or
  // holds what a writer never writes.
  bool damaged() const { return m_damaged; }
  // The player found a byte of the header damaged that only it can tell
  // (the group's name): the header is not trusted further.
  void take_header_as_damaged() { m_damaged = true; }
  // Whether the file ends before the blocks its header names (or inside
  // its mark table): what was recorded before the cut plays.
  bool cut_short() const { return m_cut; }
  // Whether the header named an index that did not hold, so that the index
  // was rebuilt by scanning.
  bool index_damaged() const { return m_index_damaged; }
  // The time stamp of the record that opens the first entry (read from the
  // record when the index carries no times); 0 when there is none.
  uint64_t first_entry_time() const { return m_first_time; }
  // The latest time stamp of the records a scan read whole, or for a file
  // cut short behind its records, that of its last record; 0 when not
  // known.
  uint64_t last_record_time() const { return m_last_time; }
  // The time stamp of the record that ends the records (recorded_span),
  // found by the load; 0 when not known.
  uint64_t span_end() const { return m_span_end; }
  // The damaged places passed over, in file order (max_gaps of them; places
  // beyond are passed over all the same, untold), how many and the bytes
  // they held.
  const std::vector<s_gap>& gaps() const { return m_gaps; }
  uint32_t gap_count() const { return m_gap_count; }
  uint64_t skipped_bytes() const { return m_skipped; }
  // The places found since this was last asked, in the order found.
  std::vector<s_gap> take_new_gaps() { return std::exchange(m_new_gaps, {}); }
  // Whether places went untold because max_gaps were kept.
  bool gaps_overflowed() const { return m_gaps_overflowed; }
  // Where the marks left out at the load lie: bytes of the file (or of the
  // marks kept beside it, marks_beside()), a damaged place each.
  const std::vector<uint64_t>& damaged_marks() const { return m_damaged_marks; }
  // How many of the marks the file counts were lost there.
  uint32_t lost_marks() const { return m_lost_marks; }
  bool marks_beside() const { return m_marks_beside; }
  // Whether marks may be lost beyond those counted: the header or end
  // block that leads to the table is damaged, and the table was not found
  // or does not read back whole, and nothing beside the file holds them.
  // How many there were is not known.
  bool marks_unread() const { return m_marks_unread; }
  uint64_t file_size() const { return m_file_size; }
  uint32_t position() const { return m_position; }
  uint8_t selected() const { return m_sample; }
  const s_recorder::s_index_tables_sample& index() const { return m_index; }
  const s_recorder::s_em_tables& marks() const { return m_marks; }
  // Where the records end: the first block behind them, or the end of the
  // last complete record of an unfinished file.
  uint64_t records_end() const { return m_records_end; }

private:
  enum class e_record {
    packet,  // a packet to publish
    skipped, // read, but nothing to publish (a type this program does not know)
    damaged, // its head is sound, its payload does not read back: passed over
    broken,  // no record here: the next one cannot be found
  };

  bool file_open() const { return m_file && m_file->is_open(); }
  // The blocks behind the records (kvr700_blocks.cpp).
  void check_closing_blocks();
  void find_moved_end_block(const s_recorder::s_file_header& named);
  bool read_end_block(uint64_t at, s_recorder::s_end_block& end);
  bool end_block_placed(uint64_t at, const s_recorder::s_end_block& end) const;
  uint64_t index_block_end(uint64_t at);
  uint64_t initial_records_end(uint64_t at);
  uint64_t first_block() const;
  uint32_t entry_count() const;

  // Index, loaded or rebuilt (kvr700_index.cpp); false when the watch
  // stopped the rebuild.
  bool load_index(const t_load_watch& watch);
  bool load_stored_index();
  bool stored_index_holds();
  bool rebuild_index(const t_load_watch& watch);
  void load_initial_packets(s_result& result, s_proto::i_storage_packets* store);
  void load_marks(s_result& result);
  void load_leading_configuration(s_result& result, s_proto::i_storage_packets* store);

  uint64_t entry_time(const s_recorder::s_index_table& table, uint32_t entry);
  uint64_t first_agreed_time(const s_recorder::s_index_table& table);
  uint64_t last_entry_time_read();
  // The stamp of the record that ends the records, looked for within
  // `reach` bytes of their end (kvr700_span.cpp).
  bool last_record_time(uint64_t first, uint64_t reach, uint64_t& last);
  // Puts one entry's records (step); true when the records ended in it.
  bool put_entry(s_result& result, s_proto::i_storage_packets* store, const s_recorder::s_index_table& table,
                 uint32_t entry);

  // One record at the file's position, ending at `limit` at the latest
  // (kvr700_records.cpp). A packet comes back with one reference.
  e_record read_record(s_result& result, uint64_t limit, s_proto::i_packet*& packet);
  bool read_payload(const s_recorder::s_record_head& head);

  // Damaged places (kvr700_resync.cpp): the first record head from `from`
  // on that passes every check the format fixes and is followed by another
  // (or ends the records, or is packed and its payload unpacks whole),
  // before `bound`; 0 when there is none.
  uint64_t find_record(uint64_t from, uint64_t bound, const t_load_watch& watch = {});
  // Whether the record at `at` is packed and its payload unpacks to its size.
  bool packed_payload_reads(uint64_t at);
  static bool strict_head(const uint8_t* bytes, uint64_t at, uint64_t bound, uint64_t& end);
  // Keeps a damaged place (once) with the time of the last record read
  // whole before it; false when it was known, or untold past max_gaps.
  bool note_gap(uint64_t at, uint64_t next, uint64_t last_time);
  // A known place at `at` ends at `next` when that is sooner.
  void shorten_gap(uint64_t at, uint64_t next);
  void forget_gaps();
  // Where the known damaged places that hold `at` end; 0 when none does.
  uint64_t gap_end(uint64_t at) const;

  s_recorder::s_file_header m_header;
  s_recorder::s_file_header m_header_read;
  s_recorder::s_end_block m_end;
  s_recorder::s_index_tables_sample m_index;
  s_recorder::s_em_tables m_marks;
  tpl_buff_dynamic_resize<uint8_t> m_packed; // work buffers, grown to the largest record
  tpl_buff_dynamic_resize<uint8_t> m_raw;
  s_recorder::s_io_file* m_file = nullptr; // not owned
  std::wstring m_path;                     // of m_file; empty when not told
  uint64_t m_file_size = 0;
  uint64_t m_records_end = 0;
  uint32_t m_position = 0; // number of the next entry
  uint8_t m_sample = 0;
  bool m_damaged = false;
  bool m_cut = false;
  bool m_index_damaged = false;
  uint64_t m_first_time = 0;
  uint64_t m_last_time = 0;
  uint64_t m_span_end = 0;
  s_record_clock m_whole_time; // of the records read back whole
  uint32_t m_next_put = 0;     // the entry a step would put next without a jump
  std::vector<s_gap> m_gaps;   // by place
  std::vector<s_gap> m_new_gaps;
  uint32_t m_gap_count = 0;
  uint64_t m_skipped = 0;
  bool m_gaps_overflowed = false;
  std::vector<uint64_t> m_damaged_marks;
  uint32_t m_lost_marks = 0;
  bool m_marks_beside = false;
  bool m_marks_unread = false;
};

} // namespace s_core
