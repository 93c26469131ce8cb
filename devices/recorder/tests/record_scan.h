#pragma once
// A strict reading of a record file for the tests: every block the header
// names is read and checked, every record's payload unpacked, and anything
// out of place reported in `problem`. An unfinished file is read up to its
// last complete record.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "devices/recorder/format/record_layout.h"
#include "devices/recorder/format/s_em_tables.h"
#include "devices/recorder/format/s_index_tables_sample.h"
#include "shared/i_packet.h"

namespace recorder_test {

struct s_scanned_record {
  uint64_t offset = 0;
  s_core::s_recorder::s_record_head head;
  std::vector<uint8_t> raw; // the payload's archive form

  // The packet the record holds, read back through the packet factory.
  s_core::s_proto::i_packet* packet() const;
};

struct s_scanned_file {
  uint64_t size = 0;
  s_core::s_recorder::s_file_header header;
  bool finished = false;
  std::vector<s_scanned_record> records;
  uint64_t records_end = 0; // offset behind the last complete record
  std::vector<s_scanned_record> initial;
  bool index_packed = false;
  s_core::s_recorder::s_index_tables_sample index;
  s_core::s_recorder::s_end_block end;
  std::vector<std::pair<int32_t, s_core::s_recorder::t_mark>> marks;
  std::string problem; // empty when the file reads cleanly
};

s_scanned_file scan_record_file(const std::wstring& path);

} // namespace recorder_test
