/*
 * Reads a record file strictly: scan_record_file decodes and version-checks the header, then walks
 * the records from just past the header up to the first closing block the header names, or to the
 * file's end. Only for a finished file with no problem so far, scan_closing_blocks then checks
 * that the initial records, index block, end block and mark table follow one another without gaps
 * and that nothing trails them. read_record reads one record for both the main walk and the
 * initial records. Every step stops at its first failure and leaves the reason in problem, so any
 * fields after it keep their defaults.
 */
#include "devices/recorder/tests/record_scan.h"

#include "devices/recorder/format/record_packing.h"
#include "devices/recorder/format/s_io_file.h"

namespace recorder_test {

using namespace s_core;
using namespace s_core::s_recorder;

// Creates an empty packet of the head's type and timestamp, then fills it from raw through a read
// archive spanning all of raw's bytes. The serialize result is not checked, and nullptr comes back
// when the factory returns none.
s_proto::i_packet* s_scanned_record::packet() const {
  s_proto::i_packet* p = s_proto::create_packet(head.type, head.timestamp, nullptr, 0);
  if (!p)
    return nullptr;
  // The archive takes a non-const pointer, so it reads from a copy and this const method leaves
  // raw as it is.
  std::vector<uint8_t> bytes = raw;
  s_proto::s_archive ar{bytes.data(), 0, uint32_t(bytes.size()), s_proto::archive_read};
  p->serialize(&ar, head.type);
  return p;
}

namespace {

// One record at the file's position, whole, or false with `why` set.
bool read_record(s_io_file& f, uint64_t bound, s_scanned_record& r, std::string& why) {
  // The start offset is kept before reading, so callers and error texts can locate the record.
  r.offset = f.position();
  uint8_t head[record_head_size];
  // The bound is checked before reading, so a head that would run into the next block or past the
  // end counts as incomplete. For example, offset 990 with bound 1000 fails for any head longer
  // than 10 bytes.
  if (r.offset + record_head_size > bound || f.read(head, sizeof head) != sizeof head) {
    why = "incomplete record head";
    return false;
  }
  r.head = decode_record_head(head);
  // A head that decodes but fails validation, or has a nonzero zero field, is reported as invalid
  // rather than incomplete, so even an unfinished file's scan reports it.
  if (!record_head_valid(r.head) || r.head.zero != 0) {
    why = "invalid record head at " + std::to_string(r.offset);
    return false;
  }
  // stored_size is the payload's length on disk, whether packed or not. The whole record must end
  // at or before the bound.
  const uint32_t stored = r.head.stored_size();
  if (r.offset + record_head_size + stored > bound) {
    why = "incomplete record payload";
    return false;
  }
  std::vector<uint8_t> payload(stored);
  if (f.read(payload.data(), stored) != stored) {
    why = "short payload";
    return false;
  }
  // An unpacked payload is already the archive form and is moved in unchanged.
  if (!r.head.packed) {
    r.raw = std::move(payload);
    return true;
  }
  // A packed payload is expanded into a buffer of exactly raw_size bytes, and a failed unpack is
  // reported with the record's offset.
  r.raw.resize(r.head.raw_size);
  if (!unpack_bytes(payload.data(), stored, r.raw.data(), r.head.raw_size)) {
    why = "payload does not unpack at " + std::to_string(r.offset);
    return false;
  }
  return true;
}

// Checks the blocks a finished file names after its records, in a fixed order: initial records,
// index, end block, then mark table. next holds where the following block must begin. It starts at
// records_end, and a block whose offset is zero leaves it unchanged, so each present block must
// start exactly where the previous one ended.
void scan_closing_blocks(s_io_file& f, s_scanned_file& s) {
  const s_file_header& h = s.header;
  uint64_t next = s.records_end;
  std::string why;
  // Initial records use the ordinary record layout but must have sample 0 and be unpacked. They
  // are bounded by the file size, not by the next block.
  if (h.initial_offset != 0) {
    if (h.initial_offset != next) {
      s.problem = "initial records do not follow the records";
      return;
    }
    f.seek(h.initial_offset);
    for (unsigned i = 0; i < h.initial_count; ++i) {
      s_scanned_record r;
      if (!read_record(f, s.size, r, why) || r.head.sample != 0 || r.head.packed) {
        s.problem = "initial record " + std::to_string(i) + ": " + why;
        return;
      }
      s.initial.push_back(std::move(r));
    }
    next = f.position();
  } else if (h.initial_count != 0) {
    s.problem = "initial records counted without an offset";
    return;
  }
  if (h.index_offset != 0) {
    if (h.index_offset != next) {
      s.problem = "index block out of place";
      return;
    }
    f.seek(h.index_offset);
    uint8_t head[index_block_head_size];
    if (f.read(head, sizeof head) != sizeof head) {
      s.problem = "short index head";
      return;
    }
    // The index head holds the packed size, then the raw size, as 32-bit fields. A packed size of
    // zero means no tables follow, and index_packed stays false.
    const uint32_t packed = get_u32(head);
    const uint32_t raw = get_u32(head + 4);
    if (packed != 0) {
      std::vector<uint8_t> in(packed), out(raw);
      if (f.read(in.data(), packed) != packed || !unpack_bytes(in.data(), packed, out.data(), raw)) {
        s.problem = "index does not unpack";
        return;
      }
      s_proto::s_archive ar{out.data(), 0, raw, s_proto::archive_read};
      // The tables must consume the unpacked bytes exactly, so leftover bytes are a failure too.
      if (!s.index.archive(ar) || ar.pos != raw) {
        s.problem = "index tables do not read";
        return;
      }
      s.index_packed = true;
    }
    next = f.position();
  }
  // A finished file must have an end block, and it must start where the last present block ended.
  if (h.end_offset != next) {
    s.problem = "end block out of place";
    return;
  }
  f.seek(h.end_offset);
  uint8_t end[end_block_size];
  if (f.read(end, sizeof end) != sizeof end) {
    s.problem = "short end block";
    return;
  }
  s.end = decode_end_block(end);
  if (s.end.flag != 1) {
    s.problem = "end block flag";
    return;
  }
  // The mark table is optional. When present, it must sit directly behind the end block.
  if (s.end.mark_offset != 0) {
    if (s.end.mark_offset != h.end_offset + end_block_size) {
      s.problem = "mark table out of place";
      return;
    }
    s_em_tables marks;
    s_result result;
    if (!marks.load(result, f, s.end.mark_offset)) {
      s.problem = "mark table: " + fourcc_text(result.code);
      return;
    }
    s.marks = marks.marks();
  }
  // After the last block, the position must equal the file size, so any trailing bytes are
  // reported.
  if (f.position() != s.size)
    s.problem = "bytes after the last block";
}

} // namespace

// A file counts as finished when its header names an end block. bound is the earliest closing
// block: offsets are visited as end, index, initial, and each nonzero one overwrites bound. For
// example, end 5000, index 4000 and initial 3600 give a bound of 3600. With no offsets set, the
// records run to the file size.
s_scanned_file scan_record_file(const std::wstring& path) {
  s_scanned_file s;
  s_io_file f;
  if (!f.open_read(path)) {
    s.problem = "cannot open: " + f.error_text();
    return s;
  }
  s.size = f.size();
  uint8_t header[file_header_size];
  if (f.read(header, sizeof header) != sizeof header) {
    s.problem = "short header";
    return s;
  }
  s.header = decode_file_header(header);
  if (s.header.version != format_version) {
    s.problem = "version";
    return s;
  }
  s.finished = s.header.end_offset != 0;
  uint64_t bound = s.size;
  for (uint32_t offset : {s.header.end_offset, s.header.index_offset, s.header.initial_offset})
    if (offset != 0)
      bound = offset;
  std::string why;
  while (f.position() < bound) {
    s_scanned_record r;
    const uint64_t at = f.position();
    // A failed record rewinds to its start, so records_end marks the end of the last complete
    // record. An incomplete head or payload in an unfinished file is an expected cut and leaves
    // problem empty. Any other failure, or any failure in a finished file, is reported.
    if (!read_record(f, bound, r, why)) {
      // A writer that was stopped mid-record leaves its head or payload cut.
      if (s.finished || why.rfind("incomplete", 0) != 0)
        s.problem = why;
      f.seek(at);
      break;
    }
    s.records.push_back(std::move(r));
  }
  s.records_end = f.position();
  // Closing blocks are checked only in a finished file that has read cleanly up to here.
  if (s.finished && s.problem.empty())
    scan_closing_blocks(f, s);
  return s;
}

} // namespace recorder_test
