// A sound recording with marks, damaged by generated edits in its header,
// records, index, end block, mark table or companion, read and played to
// its end: play never runs back, every record that does not play is told, a
// place is told no earlier than the record played before it, and every
// mark is read back or told lost.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "devices/echodeck/damage_report.h"
#include "devices/echodeck/reader/s_kvr700_file.h"
#include "devices/echodeck/record_texts.h"
#include "devices/echodeck/s_player_device.h"
#include "devices/echodeck/tests/capture_store.h"
#include "shared/i_packet.h"

using namespace s_core;
using namespace s_core::s_recorder;
using namespace echodeck_test;
using namespace recorder_test;

namespace {

// A recording as its writer left it: the file, its companion of marks (an
// unfinished file's), and what a reader plays of it, record by record with
// where each lies.
struct s_sound {
  s_temp_dir dir;
  std::vector<uint8_t> file, companion;
  std::vector<s_seen> played;
  std::vector<std::pair<uint64_t, uint64_t>> at; // of each played record: begin, end
  std::set<std::pair<int32_t, uint32_t>> marks;  // key, ping number
  uint64_t first_time = 0;                       // of the first line
  uint64_t last_time = 0;                        // of the last record
  // Blocks to damage: [begin, end) of the header, the records, and of a
  // finished file its index, end block and mark table.
  std::vector<std::pair<uint64_t, uint64_t>> blocks;
};

std::vector<std::pair<uint64_t, uint64_t>> record_places(const std::vector<uint8_t>& bytes, uint64_t end) {
  std::vector<std::pair<uint64_t, uint64_t>> out;
  for (uint64_t at = file_header_size; at + record_head_size <= end;) {
    const s_record_head h = decode_record_head(bytes.data() + at);
    const uint64_t next = at + record_head_size + h.stored_size();
    if (!record_head_valid(h) || next > end)
      break;
    out.emplace_back(at, next);
    at = next;
  }
  return out;
}

// "hh:mm:ss" as seconds.
uint64_t seconds_of(const std::wstring& clock) {
  unsigned h = 0, m = 0, sec = 0;
  return std::swscanf(clock.c_str(), L"%u:%u:%u", &h, &m, &sec) == 3 ? h * 3600ull + m * 60ull + sec : ~0ull;
}

void put_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A reader loaded for the echo lines, and its steps to the end.
struct s_reading {
  s_io_file file;
  s_kvr700_file reader;
  s_capture_store store;
  bool loaded = false;
  size_t steps = 0;

  s_reading(const std::filesystem::path& path, size_t step_limit) {
    s_result header;
    if (!file.open_read(path.wstring()) || !reader.open_header(header, file, path.wstring()))
      return;
    reader.select(100);
    s_result load;
    loaded = reader.load(load, &store);
    store.clear();
    while (loaded && steps <= step_limit) {
      s_result r;
      ++steps;
      if (reader.step(r, &store) != s_kvr700_file::step_played)
        break;
    }
  }
};

// Where a recording comes from: the recorder's files with marks, finished
// or killed (its marks beside it), 30 pings in 3 s; or finished, a ping a
// second; or as the demo recording is made, its configuration stamped with
// the first line.
enum class e_source : int { finished, unfinished, paced, demo_like };
const char* const source_names[] = {"a finished recording", "an unfinished recording beside its marks",
                                    "a finished recording, a ping a second",
                                    "a finished recording, its configuration stamped with the first line"};

const s_sound& sound(e_source source) {
  static std::map<e_source, s_sound> made;
  auto [it, fresh] = made.try_emplace(source);
  s_sound& s = it->second;
  if (!fresh)
    return s;
  const bool finished = source != e_source::unfinished;
  const bool paced = source == e_source::paced || source == e_source::demo_like;
  const s_session session =
      record_echo_session(s.dir, 30, finished, paced ? 100 : 7, source == e_source::demo_like ? 100 : 1);
  s.file = read_bytes(session.file);
  if (!finished)
    s.companion = read_bytes(session.file.string() + ".marks");
  s_reading whole(session.file, 1000);
  s.played = whole.store.packets();
  for (const auto& [key, m] : whole.reader.marks().marks())
    s.marks.insert({key, m.point.ping_number});
  const uint64_t records_end = whole.reader.records_end();
  s.at = record_places(s.file, records_end);
  const s_file_header h = decode_file_header(s.file.data());
  s.blocks = {{0, file_header_size}, {file_header_size, records_end}};
  if (finished) {
    s_end_block end = decode_end_block(s.file.data() + h.end_offset);
    s.blocks.push_back({h.index_offset, h.end_offset});
    s.blocks.push_back({h.end_offset, h.end_offset + end_block_size});
    s.blocks.push_back({end.mark_offset, s.file.size()});
  }
  for (const s_seen& p : s.played)
    if (p.timestamp >= 100) {
      s.first_time = s.first_time ? std::min(s.first_time, p.timestamp) : p.timestamp;
      s.last_time = std::max(s.last_time, p.timestamp);
    }
  return s;
}

const s_sound& sound(bool finished) {
  return sound(finished ? e_source::finished : e_source::unfinished);
}

// Bytes with where each came from in the sound file (-1: written by the
// damage).
struct s_damaged {
  std::vector<uint8_t> bytes;
  std::vector<int64_t> origin;

  explicit s_damaged(const std::vector<uint8_t>& sound) : bytes(sound), origin(sound.size()) {
    for (size_t i = 0; i < origin.size(); ++i)
      origin[i] = int64_t(i);
  }
};

// One generated edit within [begin, end) of `d`: bytes overwritten with
// zeros, 0xEE or noise, a block cut out or put in, the file cut there, one
// to eight bits flipped, or two blocks of the same size swapped (a file
// system that put them back in the wrong order).
void damage(s_damaged& d, uint64_t begin, uint64_t end) {
  if (d.bytes.empty())
    return;
  end = std::min<uint64_t>(end, d.bytes.size());
  begin = std::min<uint64_t>(begin, end ? end - 1 : 0);
  const uint64_t at = *rc::gen::inRange<uint64_t>(begin, std::max(end, begin + 1));
  const uint64_t length =
      *rc::gen::oneOf(rc::gen::inRange<uint64_t>(1, 9), rc::gen::inRange<uint64_t>(1, 4097));
  const int kind = *rc::gen::inRange(0, 8);
  const auto fill = [&](size_t n) {
    switch (kind) {
    case 0: return std::vector<uint8_t>(n, 0);
    case 1: return std::vector<uint8_t>(n, 0xEE);
    default: return *rc::gen::container<std::vector<uint8_t>>(n, rc::gen::arbitrary<uint8_t>());
    }
  };
  const uint64_t stop = std::min<uint64_t>(at + length, d.bytes.size());
  static const char* const kinds[] = {"zeros over", "0xEE over",   "noise over",      "cut out",
                                      "put in",     "file cut at", "bits flipped at", "swapped"};
  if (kind == 6) {
    const int bits = *rc::gen::inRange(1, 9);
    RC_LOG() << kinds[kind];
    for (int i = 0; i < bits; ++i) {
      const uint64_t byte = *rc::gen::inRange<uint64_t>(at, std::max(stop, at + 1));
      const int bit = *rc::gen::inRange(0, 8);
      RC_LOG() << " " << byte << ":" << bit;
      d.bytes[byte] ^= uint8_t(1 << bit);
      d.origin[byte] = -1;
    }
    RC_LOG() << std::endl;
    return;
  }
  if (kind == 7) {
    // A second block of the same size within the same stretch, apart from
    // the first.
    const uint64_t size = std::min<uint64_t>(length, (end - begin) / 2);
    if (size == 0)
      return;
    const uint64_t first = *rc::gen::inRange<uint64_t>(begin, end - 2 * size + 1);
    const uint64_t second = *rc::gen::inRange<uint64_t>(first + size, end - size + 1);
    RC_LOG() << "swapped " << size << " bytes at " << first << " with those at " << second << std::endl;
    std::swap_ranges(d.bytes.begin() + long(first), d.bytes.begin() + long(first + size),
                     d.bytes.begin() + long(second));
    std::swap_ranges(d.origin.begin() + long(first), d.origin.begin() + long(first + size),
                     d.origin.begin() + long(second));
    return;
  }
  RC_LOG() << kinds[kind] << " byte " << at << " ("
           << (kind == 5   ? 0
               : kind == 4 ? length
                           : stop - at)
           << " bytes)" << std::endl;
  if (kind <= 2) {
    const std::vector<uint8_t> with = fill(stop - at);
    std::copy(with.begin(), with.end(), d.bytes.begin() + long(at));
    std::fill(d.origin.begin() + long(at), d.origin.begin() + long(stop), -1);
  } else if (kind == 3) {
    d.bytes.erase(d.bytes.begin() + long(at), d.bytes.begin() + long(stop));
    d.origin.erase(d.origin.begin() + long(at), d.origin.begin() + long(stop));
  } else if (kind == 4) {
    const std::vector<uint8_t> with = *rc::gen::container<std::vector<uint8_t>>(
        size_t(length), rc::gen::oneOf(rc::gen::just<uint8_t>(0), rc::gen::arbitrary<uint8_t>()));
    d.bytes.insert(d.bytes.begin() + long(at), with.begin(), with.end());
    d.origin.insert(d.origin.begin() + long(at), with.size(), -1);
  } else {
    d.bytes.resize(at);
    d.origin.resize(at);
  }
}

} // namespace

RC_GTEST_PROP(damage_property, a_damaged_recording_plays_forward_and_tells_what_it_loses, ()) {
  const auto source = e_source(*rc::gen::inRange(0, 4));
  const bool finished = source != e_source::unfinished;
  RC_LOG() << source_names[int(source)] << std::endl;
  const s_sound& s = sound(source);
  RC_ASSERT(s.at.size() == s.played.size());
  s_damaged file(s.file), companion(s.companion);
  const int edits = *rc::gen::inRange(1, 4);
  bool table_damaged = false; // the file's own table of marks, which has no check
  // What leads to the marks (the index, the end block), or the marks kept
  // beside the file: what their damage costs is for the readers' own tests.
  bool blocks_damaged = false;
  for (int i = 0; i < edits; ++i) {
    const size_t target = *rc::gen::inRange<size_t>(0, s.blocks.size() + (finished ? 0 : 1));
    static const char* const names[] = {"header", "records", "index", "end block", "mark table"};
    RC_LOG() << (target == s.blocks.size() ? "companion" : names[target]) << ": ";
    table_damaged = table_damaged || (finished && target + 1 >= s.blocks.size());
    blocks_damaged = blocks_damaged || target == s.blocks.size() || (finished && target >= 2);
    if (target == s.blocks.size())
      damage(companion, 0, companion.bytes.size());
    else
      damage(file, s.blocks[target].first, s.blocks[target].second);
  }
  s_temp_dir dir;
  const std::filesystem::path path = dir.path() / "damaged.oth";
  put_bytes(path, file.bytes);
  if (!finished)
    put_bytes(path.string() + ".marks", companion.bytes);

  s_reading play(path, s.played.size() + 1);
  const s_kvr700_file& reader = play.reader;

  // Where each byte of the recording is now (-1: gone or overwritten).
  std::vector<int64_t> now_at(s.file.size(), -1);
  for (size_t i = 0; i < file.origin.size(); ++i)
    if (file.origin[i] >= 0)
      now_at[size_t(file.origin[i])] = int64_t(i);
  // A record is untouched when its bytes are all there, one after the other,
  // behind everything that lay before them and before everything that lay
  // behind them (not moved by a swap).
  std::vector<bool> untouched(s.at.size(), false);
  {
    const size_t n = file.origin.size();
    std::vector<int64_t> highest_before(n + 1, -1), lowest_behind(n + 1, INT64_MAX);
    for (size_t i = 0; i < n; ++i)
      highest_before[i + 1] = std::max(highest_before[i], file.origin[i]);
    for (size_t i = n; i-- > 0;)
      lowest_behind[i] =
          file.origin[i] < 0 ? lowest_behind[i + 1] : std::min(lowest_behind[i + 1], file.origin[i]);
    for (size_t j = 0; j < s.at.size(); ++j) {
      const int64_t from = now_at[s.at[j].first];
      const int64_t to = from + int64_t(s.at[j].second - s.at[j].first);
      bool whole = from >= int64_t(file_header_size) &&
                   highest_before[size_t(from)] < int64_t(s.at[j].first) && to <= int64_t(n) &&
                   lowest_behind[size_t(to)] >= int64_t(s.at[j].second);
      for (uint64_t b = s.at[j].first; whole && b < s.at[j].second; ++b)
        whole = now_at[b] == from + int64_t(b - s.at[j].first);
      untouched[j] = whole;
    }
  }

  // A file is refused only when no record can be read: none is there
  // whole beside another (a scan takes a record for one when the next
  // follows it), an echo line of the played sample among them.
  const s_index_table* entries = reader.index().table(100);
  if (!play.loaded || !entries || entries->entries.empty()) {
    for (size_t j = 0; j + 1 < s.at.size(); ++j) {
      const bool pair =
          untouched[j] && untouched[j + 1] && now_at[s.at[j + 1].first] == now_at[s.at[j].second - 1] + 1;
      const bool line = s.file[s.at[j].first + 2] == 100 || s.file[s.at[j + 1].first + 2] == 100;
      RC_ASSERT(!(pair && line));
    }
    return;
  }
  RC_ASSERT(play.steps <= s.played.size() + 1);

  // Which of the recording's records played, each once at most, and the
  // played clock: a record of the recording never plays more than a few
  // seconds (the sources' order) behind one played before it, the
  // configuration a writer keeps from before the start aside.
  constexpr uint64_t sources_apart = 500; // hundredths
  std::vector<bool> seen(s.played.size(), false);
  uint64_t latest = 0;
  for (const s_seen& p : play.store.packets()) {
    const auto it =
        std::find_if(s.played.begin(), s.played.end(), [&](const s_seen& r) { return r.same_record(p); });
    if (it == s.played.end())
      continue;
    const size_t j = size_t(it - s.played.begin());
    if (seen[j] && it->timestamp < s.first_time)
      continue; // a scan past a damaged header reads the kept configuration again
    RC_ASSERT(!seen[j]);
    seen[j] = true;
    if (p.timestamp < s.first_time)
      continue;
    RC_ASSERT(p.timestamp + sources_apart >= latest);
    latest = std::max(latest, p.timestamp);
  }

  // Every record the damage left untouched plays; but one whose payload has
  // no check (not packed) with the head behind it damaged cannot be told
  // from bytes that only look like a record.
  const auto unchecked_alone = [&](size_t j) {
    if (decode_record_head(s.file.data() + s.at[j].first).packed || j + 1 >= s.at.size())
      return false;
    const int64_t behind = now_at[s.at[j].second - 1] + 1;
    for (uint64_t b = s.at[j + 1].first; b < s.at[j + 1].first + record_head_size; ++b)
      if (now_at[b] != behind + int64_t(b - s.at[j + 1].first))
        return true;
    return false;
  };
  for (size_t j = 0; j < s.at.size(); ++j) {
    if (unchecked_alone(j))
      continue;
    if (untouched[j] && !seen[j])
      RC_LOG() << "the untouched record at byte " << now_at[s.at[j].first] << " (" << s.at[j].first
               << " in the recording, stamped " << s.played[j].timestamp << ") does not play" << std::endl;
    RC_ASSERT(!untouched[j] || seen[j]);
  }

  // A record whose payload is not packed has no check: damaged there, it
  // plays as it reads, in the place of a record of its type.
  // (An echo line's channel is the last letter of its type.)
  std::multiset<uint32_t> altered;
  for (const s_seen& p : play.store.packets())
    if (std::none_of(s.played.begin(), s.played.end(), [&](const s_seen& r) { return r.same_record(p); }))
      altered.insert(p.type >> 8);
  const std::multiset<uint32_t> altered_all = altered;
  const auto played_altered = [&](const s_seen& r) {
    const auto it = altered.find(r.type >> 8);
    if (it == altered.end())
      return false;
    altered.erase(it);
    return true;
  };

  // A record whose type the damage changed to one this program does not
  // know is passed over as a newer writer's.
  const auto unknown_type_at = [&](int64_t at) {
    if (uint64_t(at) + record_head_size > file.bytes.size())
      return false;
    const s_record_head h = decode_record_head(file.bytes.data() + at);
    s_proto::i_packet* p = record_head_valid(h) ? s_proto::create_packet(h.type, 0, nullptr, 0) : nullptr;
    if (p)
      p->release();
    return record_head_valid(h) && !p;
  };

  // Every record of the recording that did not play lies at a place told,
  // or was cut off with the file's end.
  const bool damage_told = reader.gap_count() != 0 || reader.cut_short() || reader.damaged() ||
                           reader.index_damaged() || reader.gaps_overflowed();
  const int64_t last_origin = *std::max_element(file.origin.begin(), file.origin.end());
  // Whole records cut out at their bounds leave the file as sound as one
  // whose writer never wrote them: nothing can tell them.
  const auto cut_whole = [&](size_t j) {
    size_t before = j, behind = j;
    while (before > 0 && now_at[s.at[before - 1].second - 1] < 0)
      --before;
    while (behind < s.at.size() && now_at[s.at[behind].first] < 0)
      ++behind;
    const int64_t end = before > 0 ? now_at[s.at[before - 1].second - 1] + 1 : int64_t(file_header_size);
    return behind < s.at.size() && now_at[s.at[behind].first] == end;
  };

  // A cut that begins right behind a head whose payload is not packed
  // leaves that head whole: the record takes the bytes behind the cut for
  // its payload (nothing checks it), and what was cut out, or taken in,
  // cannot be told from records never written.
  const auto behind_unchecked_head = [&](size_t j) {
    for (size_t k = j; k-- > 0;)
      if (now_at[s.at[k].first] >= 0)
        return !seen[k] && !altered_all.empty();
    return false;
  };

  // A cut from inside a record to inside a later one, where the bytes taken
  // in from behind the cut make the first record read back as one of the
  // recording's (records of a type often end alike), leaves a sound record
  // with the next one's head right behind it: the file is as sound as one
  // whose writer never wrote what lay between, and nothing can tell it.
  const auto cut_alike = [&](size_t j) {
    size_t k = j;
    while (k > 0 && now_at[s.at[k].first] < 0)
      --k;
    if (now_at[s.at[k].first] < 0 || now_at[s.at[k].second - 1] >= 0)
      return false;
    const int64_t end = now_at[s.at[k].first] + int64_t(s.at[k].second - s.at[k].first);
    size_t behind = k + 1;
    while (behind < s.at.size() && now_at[s.at[behind].first] != end)
      ++behind;
    return behind > j && behind < s.at.size() && (seen[k] || seen[behind - 1]);
  };

  for (size_t j = 0; j < s.at.size() && j < s.played.size(); ++j) {
    if (seen[j])
      continue;
    int64_t lo = -1, hi = -1;
    for (uint64_t b = s.at[j].first; b < s.at[j].second; ++b)
      if (now_at[b] >= 0) {
        lo = lo < 0 ? now_at[b] : std::min(lo, now_at[b]);
        hi = std::max(hi, now_at[b]);
      }
    // A file whose writer never finished it, cut: as a writer stopped
    // earlier leaves it.
    if (!finished && (int64_t(s.at[j].first) > last_origin ||
                      std::find(seen.begin() + long(j), seen.end(), true) == seen.end()))
      continue;
    if (lo < 0) {
      const bool gone_told = damage_told || played_altered(s.played[j]) || behind_unchecked_head(j) ||
                             cut_whole(j) || cut_alike(j);
      RC_ASSERT(gone_told);
      continue;
    }
    const bool ends_file =
        std::all_of(file.origin.begin() + hi + 1, file.origin.end(), [](int64_t o) { return o < 0; });
    if (ends_file || uint64_t(lo) >= reader.records_end() || unknown_type_at(lo) ||
        uint64_t(lo) < file_header_size)
      continue; // the file ends in it, the header took it, or it is taken for a newer writer's
    // Told at its place; or, where a record without a check was read
    // differently or across its neighbours (its size damaged), in its
    // place.
    bool told = reader.gaps_overflowed();
    for (const s_kvr700_file::s_gap& g : reader.gaps())
      told = told || (g.at <= uint64_t(hi) && uint64_t(lo) < g.at + g.skipped);
    told = told || played_altered(s.played[j]) || (damage_told && !altered_all.empty()) ||
           behind_unchecked_head(j) || cut_alike(j);
    RC_ASSERT(told);
  }

  // Every time told, as the notice shows it (seconds from the first echo
  // line that plays), lies within the recording's span, and a place no earlier
  // than the last record that played whole before it; a cut no earlier
  // than any record that played in its place.
  const uint64_t span = (s.last_time - s.first_time + 99) / 100;
  uint64_t first_played = s.last_time;
  for (size_t j = 0; j < s.played.size(); ++j)
    if (seen[j] && s.file[s.at[j].first + 2] == 100)
      first_played = std::min(first_played, s.played[j].timestamp);
  const auto seconds_of_stamp = [&](uint64_t stamp) {
    return stamp > first_played ? (stamp - first_played) / 100 : 0;
  };
  // (A record moved in front of those recorded before it tells nothing of
  // the time of the places behind it.)
  for (const s_kvr700_file::s_gap& g : reader.gaps()) {
    uint64_t before = 0;
    for (size_t j = 0; j < s.at.size() && j < s.played.size(); ++j)
      if (seen[j] && untouched[j] && uint64_t(now_at[s.at[j].second - 1]) < g.at)
        before = std::max(before, s.played[j].timestamp);
    const uint64_t told = s_devices::damage_of(reader, &g).seconds;
    RC_LOG() << "the place at byte " << g.at << " is told at " << told << " s, the last record before it at "
             << seconds_of_stamp(before) << " s" << std::endl;
    RC_ASSERT(told <= span);
    RC_ASSERT(told >= seconds_of_stamp(before));
  }
  RC_ASSERT(s_devices::damage_of(reader).cut_seconds <= span);
  if (reader.cut_short()) {
    uint64_t latest_in_place = 0;
    for (size_t j = 0; j < s.played.size(); ++j)
      if (seen[j] && untouched[j])
        latest_in_place = std::max(latest_in_place, s.played[j].timestamp);
    RC_ASSERT(s_devices::damage_of(reader).cut_seconds >= seconds_of_stamp(latest_in_place));
  }
  const std::wstring duration = s_devices::s_player_device::texts_of(play.reader).duration;
  uint64_t records_first = 0, records_last = 0;
  if (play.reader.recorded_span(records_first, records_last))
    RC_ASSERT(duration.empty() || seconds_of(duration) <= span);

  // Every mark on a line that still plays is read back, or told lost one
  // by one, or told as maybe lost where the blocks that lead to them are
  // damaged. A file's own table has no check: a mark damaged there reads
  // back as it reads.
  size_t missing = 0;
  std::set<int32_t> kept;
  for (const auto& [key, m] : reader.marks().marks())
    kept.insert(key);
  for (const auto& [key, ping] : s.marks) {
    const bool line_plays = std::any_of(s.played.begin(), s.played.end(), [&, key = key](const s_seen& r) {
      return r.tag == key && seen[size_t(&r - s.played.data())];
    });
    if (line_plays && !kept.count(key))
      ++missing;
  }
  RC_ASSERT(missing <= reader.lost_marks() || reader.marks_unread() || table_damaged || blocks_damaged);
}

namespace {

// The sound file (finished, or unfinished beside its companion) with
// `edit` made to its bytes, read and played.
struct s_edited {
  s_temp_dir dir;
  std::unique_ptr<s_reading> play;

  explicit s_edited(const std::function<void(std::vector<uint8_t>&)>& edit, bool finished = true)
      : s_edited(edit, finished ? e_source::finished : e_source::unfinished) {}
  s_edited(const std::function<void(std::vector<uint8_t>&)>& edit, e_source source) {
    const s_sound& s = sound(source);
    std::vector<uint8_t> bytes = s.file;
    edit(bytes);
    const std::filesystem::path path = dir.path() / "edited.oth";
    put_bytes(path, bytes);
    if (source == e_source::unfinished)
      put_bytes(path.string() + ".marks", s.companion);
    play = std::make_unique<s_reading>(path, s.played.size() + 1);
  }
};

} // namespace

// A damaged head in the middle: the place is told at the time of the record
// read whole right before it, whatever the load read behind the records.
TEST(damage_property, a_place_is_told_at_the_time_of_the_record_before_it) {
  const s_sound& s = sound(true);
  const size_t middle = s.at.size() / 2;
  s_edited e([&](std::vector<uint8_t>& b) { b[s.at[middle].first] = 0; });
  ASSERT_TRUE(e.play->loaded);
  ASSERT_FALSE(e.play->reader.gaps().empty());
  EXPECT_EQ(e.play->reader.gaps().front().at, s.at[middle].first);
  EXPECT_EQ(e.play->reader.gaps().front().time, s.played[middle - 1].timestamp);
}

// A header whose times are still times but claim longer than the records
// ran (a stop hour damaged) lists the records' span.
TEST(damage_property, a_header_claiming_longer_than_its_records_lists_their_span) {
  s_edited e([](std::vector<uint8_t>& b) {
    s_file_header h = decode_file_header(b.data());
    h.stop_hour = uint8_t(h.start_hour + 3);
    const t_file_header_bytes bytes = encode_file_header(h);
    std::copy(bytes.begin(), bytes.end(), b.begin());
  });
  ASSERT_TRUE(e.play->loaded);
  const uint64_t span = (sound(true).last_time - sound(true).first_time) / 100;
  EXPECT_EQ(s_devices::s_player_device::texts_of(e.play->reader).duration,
            s_devices::record_span_text(0, span * 100));
}

// A block grown in front of the end block (a byte put into the index):
// the end block is found where it moved to, and every mark reads back.
TEST(damage_property, marks_behind_a_moved_end_block_read_back) {
  const s_sound& s = sound(true);
  const s_file_header h = decode_file_header(s.file.data());
  s_edited e([&](std::vector<uint8_t>& b) { b.insert(b.begin() + long(h.index_offset) + 10, 0x5A); });
  ASSERT_TRUE(e.play->loaded);
  EXPECT_TRUE(e.play->reader.damaged());
  EXPECT_EQ(e.play->reader.marks().marks().size(), s.marks.size());
  EXPECT_EQ(e.play->reader.lost_marks(), 0u);
}

// An end block wiped out: the table behind it cannot be found, and no
// companion is left beside a finished file, so the marks are told unread.
// An unfinished file's header damaged the same way still has its marks
// beside it: they are read from there.
TEST(damage_property, marks_behind_a_wiped_end_block_are_told_unread_unless_kept_beside) {
  const s_sound& s = sound(true);
  ASSERT_FALSE(s.marks.empty());
  const uint32_t end_at = decode_file_header(s.file.data()).end_offset;
  s_edited wiped([&](std::vector<uint8_t>& b) { std::fill_n(b.begin() + long(end_at), end_block_size, 0); });
  ASSERT_TRUE(wiped.play->loaded);
  EXPECT_TRUE(wiped.play->reader.damaged());
  EXPECT_TRUE(wiped.play->reader.marks().marks().empty());
  EXPECT_TRUE(wiped.play->reader.marks_unread());
  EXPECT_EQ(s_devices::damage_of(wiped.play->reader).marks_unread, 1u);

  s_edited kept(
      [](std::vector<uint8_t>& b) {
        s_file_header h = decode_file_header(b.data());
        h.end_offset = uint32_t(b.size() + 5000);
        const t_file_header_bytes bytes = encode_file_header(h);
        std::copy(bytes.begin(), bytes.end(), b.begin());
      },
      false);
  ASSERT_TRUE(kept.play->loaded);
  EXPECT_TRUE(kept.play->reader.damaged());
  EXPECT_TRUE(kept.play->reader.marks_beside());
  EXPECT_EQ(kept.play->reader.marks().marks().size(), sound(false).marks.size());
  EXPECT_FALSE(kept.play->reader.marks_unread());
}
// Cases the generated damage found, each as it was met.

// The low byte of a mark's ping number damaged so that it names the point
// of another mark (the file's table has no check): the table holds a point
// twice, which no writer does, and the mark it held is told lost.
TEST(damage_property, a_mark_damaged_into_another_marks_point_is_told_lost) {
  const s_sound& s = sound(true);
  const s_file_header h = decode_file_header(s.file.data());
  const uint64_t table = decode_end_block(s.file.data() + h.end_offset).mark_offset;
  ASSERT_EQ(get_u32(s.file.data() + table), s.marks.size());
  ASSERT_GE(s.marks.size(), 2u);
  const uint32_t other = s.marks.begin()->second;
  s_edited e([&](std::vector<uint8_t>& b) {
    b[0] = 0;
    // The last record's ping number ends it.
    put_u32(b.data() + b.size() - 4, other);
  });
  ASSERT_TRUE(e.play->loaded);
  EXPECT_GE(e.play->reader.marks().marks().size() + e.play->reader.lost_marks(), s.marks.size());
  EXPECT_EQ(e.play->reader.lost_marks(), 1u);
}

// A finished file cut where its mark table begins, or with its end block
// cut into so that it still names a table of which only the last bytes are
// left: how many marks there were cannot be read, and that is told.
TEST(damage_property, a_mark_table_cut_before_its_count_tells_its_marks_unread) {
  const s_sound& s = sound(true);
  const s_file_header h = decode_file_header(s.file.data());
  const uint64_t table = decode_end_block(s.file.data() + h.end_offset).mark_offset;
  const std::vector<std::function<void(std::vector<uint8_t>&)>> edits = {
      [&](std::vector<uint8_t>& b) { b.resize(table); },
      [&](std::vector<uint8_t>& b) {
        b[0] = 0;
        b.erase(b.begin() + long(h.end_offset) + 3, b.end() - 29);
      },
  };
  for (size_t i = 0; i < edits.size(); ++i) {
    s_edited e(edits[i]);
    ASSERT_TRUE(e.play->loaded) << i;
    const s_kvr700_file& r = e.play->reader;
    EXPECT_TRUE(r.marks_unread() || r.marks().marks().size() + r.lost_marks() >= s.marks.size()) << i;
    EXPECT_EQ(s_devices::damage_of(r).marks_unread, 1u) << i;
  }
}

// The first record's head cut into, so that its size hides the records
// behind it and its stamp is what the cut brought in: the place is told at
// the recording's start, not at the stamp of the damage itself.
TEST(damage_property, a_place_in_a_head_whose_size_hid_records_is_told_within_the_span) {
  const s_sound& s = sound(false);
  s_edited e(
      [](std::vector<uint8_t>& b) {
        b[1815] = 0;
        b.erase(b.begin() + 53, b.begin() + 53 + 1751);
      },
      false);
  ASSERT_TRUE(e.play->loaded);
  ASSERT_FALSE(e.play->reader.gaps().empty());
  const uint64_t span = (s.last_time - s.first_time + 99) / 100;
  for (const s_kvr700_file::s_gap& g : e.play->reader.gaps())
    EXPECT_LE(s_devices::damage_of(e.play->reader, &g).seconds, span) << "the place at byte " << g.at;
}

// Blocks of the records swapped (a file system that put them back in the
// wrong order): play never runs back in time, and what was moved is told.
TEST(damage_property, swapped_blocks_never_play_back_in_time) {
  for (const e_source source : {e_source::paced, e_source::demo_like})
    for (const uint64_t size : {2048u, 3000u, 4096u}) {
      SCOPED_TRACE(std::string(source_names[int(source)]) + ", " + std::to_string(size) + " bytes");
      const s_sound& s = sound(source);
      const uint64_t a = 1000, b = s.blocks[1].second - size - 500;
      ASSERT_LT(a + size, b);
      s_edited e(
          [&](std::vector<uint8_t>& bytes) {
            std::swap_ranges(bytes.begin() + long(a), bytes.begin() + long(a + size),
                             bytes.begin() + long(b));
          },
          source);
      ASSERT_TRUE(e.play->loaded);
      // Of the recording's records (one the swap cut across may read as
      // anything).
      uint64_t latest = 0;
      for (const s_seen& p : e.play->store.packets()) {
        if (std::none_of(s.played.begin(), s.played.end(), [&](const s_seen& r) { return r.same_record(p); }))
          continue;
        EXPECT_GE(p.timestamp + 500, latest) << "a record of " << p.timestamp << " after one of " << latest;
        latest = std::max(latest, p.timestamp);
      }
      EXPECT_NE(e.play->reader.gap_count(), 0u);
    }
}

// Every record of the recording but those in `except` (their places in
// s.at) played.
::testing::AssertionResult every_record_played_but(const s_sound& s, const s_reading& play,
                                                   const std::set<size_t>& except) {
  const std::vector<s_seen> packets = play.store.packets();
  for (size_t j = 0; j < s.played.size(); ++j) {
    const bool played = std::any_of(packets.begin(), packets.end(),
                                    [&](const s_seen& p) { return s.played[j].same_record(p); });
    if (!played && !except.count(j))
      return ::testing::AssertionFailure() << "the record at byte " << s.at[j].first << ", stamped "
                                           << s.played[j].timestamp << ", does not play";
  }
  return ::testing::AssertionSuccess();
}

// One record's stamp damaged five seconds ahead (its payload has no check):
// the records behind it are not taken for records moved back in time, they
// play.
TEST(damage_property, one_stamp_damaged_ahead_leaves_the_records_behind_it_playing) {
  const s_sound& s = sound(true);
  // An unpacked record in the middle (a position), its stamp's second byte.
  size_t j = s.at.size() / 2;
  while (decode_record_head(s.file.data() + s.at[j].first).packed)
    ++j;
  s_edited e([&](std::vector<uint8_t>& b) { b[s.at[j].first + 17] ^= 2; });
  ASSERT_TRUE(e.play->loaded);
  EXPECT_TRUE(every_record_played_but(s, *e.play, {j}));
}

// Bytes put in in front of the records move every closing block, and the
// offset the header names for the end block lands on a record head whose
// stamp's bytes read as an end block without marks: that is no end block
// (none but the file's last has no marks behind it), and the records
// behind it play.
TEST(damage_property, an_end_block_named_inside_the_records_does_not_end_them) {
  const s_sound& s = sound(true);
  const uint32_t end_at = decode_file_header(s.file.data()).end_offset;
  // A record stamped between 2.56 and 5.11 s: its stamp's second byte is
  // the flag 1, the bytes behind it the zeros of no mark table.
  size_t k = s.at.size();
  for (size_t j = 0; j < s.at.size(); ++j) {
    const uint64_t stamp = decode_record_head(s.file.data() + s.at[j].first).timestamp;
    if (stamp >= 256 && stamp < 512 && s.at[j].first + 17 + 1000 <= end_at)
      k = j;
  }
  ASSERT_LT(k, s.at.size());
  const uint64_t put_in = end_at - (s.at[k].first + 17);
  s_edited e([&](std::vector<uint8_t>& b) { b.insert(b.begin() + long(file_header_size), put_in, 0); });
  ASSERT_TRUE(e.play->loaded);
  EXPECT_TRUE(e.play->reader.damaged());
  EXPECT_TRUE(every_record_played_but(s, *e.play, {}));
}

// A damaged head, and behind the next record (a packed echo line) records
// wiped out: no sound head follows that line, but its payload unpacks
// whole, and it plays.
TEST(damage_property, a_packed_record_between_two_damaged_places_plays) {
  const s_sound& s = sound(true);
  size_t k = s.at.size() / 3;
  while (!decode_record_head(s.file.data() + s.at[k].first).packed)
    ++k;
  ASSERT_LT(k + 4, s.at.size());
  s_edited e([&](std::vector<uint8_t>& b) {
    b[s.at[k - 1].first + 1] = 1;
    std::fill(b.begin() + long(s.at[k + 1].first), b.begin() + long(s.at[k + 4].first) + 1, 0);
  });
  ASSERT_TRUE(e.play->loaded);
  EXPECT_TRUE(every_record_played_but(s, *e.play, {k - 1, k + 1, k + 2, k + 3, k + 4}));
}

// A file whose writer never finished it, a record's head cut into and the
// file cut inside the record two behind it: the record between, whole and
// followed by a whole head whose record the file's end cuts, plays.
TEST(damage_property, the_last_whole_record_behind_a_damaged_head_plays) {
  const s_sound& s = sound(false);
  size_t k = s.at.size() / 2;
  while (decode_record_head(s.file.data() + s.at[k + 1].first).packed)
    ++k;
  ASSERT_LT(k + 2, s.at.size());
  s_edited e(
      [&](std::vector<uint8_t>& b) {
        b.erase(b.begin() + long(s.at[k].first));
        b.resize(s.at[k + 2].first - 1 + record_head_size + 1);
      },
      false);
  ASSERT_TRUE(e.play->loaded);
  std::set<size_t> lost = {k};
  for (size_t j = k + 2; j < s.at.size(); ++j)
    lost.insert(j);
  EXPECT_TRUE(every_record_played_but(s, *e.play, lost));
}

// Where the recording's echo lines lie among its records (their places in
// s.at).
std::vector<size_t> line_records(const s_sound& s) {
  std::vector<size_t> lines;
  for (size_t j = 0; j < s.at.size(); ++j)
    if (s.file[s.at[j].first + 2] == 100)
      lines.push_back(j);
  return lines;
}

// The first line's stamp damaged to 0 (its payload is whole): the time is
// counted from the next line, the first whose stamp holds, and a place
// further on is told at the seconds from there, not at the start.
TEST(damage_property, a_first_line_stamped_0_leaves_places_told_from_the_next_line) {
  const s_sound& s = sound(e_source::paced);
  const std::vector<size_t> lines = line_records(s);
  ASSERT_GT(lines.size(), 10u);
  const size_t middle = lines[lines.size() / 2] + 1;
  s_edited e(
      [&](std::vector<uint8_t>& b) {
        std::fill_n(b.begin() + long(s.at[lines[0]].first) + 16, 8, 0);
        b[s.at[middle].first] = 0;
      },
      e_source::paced);
  ASSERT_TRUE(e.play->loaded);
  ASSERT_FALSE(e.play->reader.gaps().empty());
  const s_kvr700_file::s_gap& g = e.play->reader.gaps().front();
  EXPECT_EQ(g.time, s.played[middle - 1].timestamp);
  EXPECT_EQ(s_devices::damage_of(e.play->reader, &g).seconds,
            (s.played[middle - 1].timestamp - s.played[lines[1]].timestamp) / 100);
}

// Two blocks of a recording's records swapped (as the generated damage
// met them): heads moved in from seconds before read as records stamped
// back in time, whose sizes may reach over the records behind the block;
// those records are found again from inside them, and every record before
// the first block and behind the second plays.
TEST(damage_property, records_around_swapped_blocks_play) {
  const s_sound& s = sound(e_source::paced);
  struct s_swap {
    uint64_t a, b, size;
  };
  for (const s_swap& w :
       {s_swap{2326, 9464, 63}, s_swap{388, 8572, 432}, s_swap{495, 2630, 1016}, s_swap{40, 1896, 218}}) {
    SCOPED_TRACE(std::to_string(w.size) + " bytes at " + std::to_string(w.a) + " and " + std::to_string(w.b));
    ASSERT_LT(w.b + w.size, s.blocks[1].second);
    s_edited e(
        [&](std::vector<uint8_t>& bytes) {
          std::swap_ranges(bytes.begin() + long(w.a), bytes.begin() + long(w.a + w.size),
                           bytes.begin() + long(w.b));
        },
        e_source::paced);
    ASSERT_TRUE(e.play->loaded);
    std::set<size_t> moved;
    for (size_t j = 0; j < s.at.size(); ++j)
      if (s.at[j].second > w.a && s.at[j].first < w.b + w.size)
        moved.insert(j);
    EXPECT_TRUE(every_record_played_but(s, *e.play, moved));
  }
}

// A finished file cut inside its mark table, its last record damaged: the
// cut is told no earlier than the records of the last entry that read
// whole, not at the start.
TEST(damage_property, a_cut_behind_a_damaged_last_record_is_told_at_the_last_records_read) {
  const s_sound& s = sound(true);
  const size_t last = s.at.size() - 1;
  const uint64_t table =
      decode_end_block(s.file.data() + decode_file_header(s.file.data()).end_offset).mark_offset;
  s_edited e([&](std::vector<uint8_t>& b) {
    b[s.at[last].first] = 0;
    b.resize(table + 10);
  });
  ASSERT_TRUE(e.play->loaded);
  ASSERT_TRUE(e.play->reader.cut_short());
  EXPECT_EQ(s_devices::damage_of(e.play->reader).cut_seconds,
            (s.played[last - 1].timestamp - s.first_time) / 100);
}

// A packed record cut into so that its size ends right at a record head
// further on: its payload does not read back, and the record it hid (the
// cut's first whole one) is found inside it and plays.
TEST(damage_property, a_record_hidden_in_a_damaged_payload_plays) {
  const s_sound& s = sound(true);
  s_edited e([&](std::vector<uint8_t>& b) { b.erase(b.begin() + 1659, b.begin() + 1659 + 2427); });
  ASSERT_TRUE(e.play->loaded);
  std::set<size_t> cut;
  for (size_t j = 0; j < s.at.size(); ++j)
    if (s.at[j].second > 1659 && s.at[j].first < 1659 + 2427)
      cut.insert(j);
  EXPECT_TRUE(every_record_played_but(s, *e.play, cut));
}

// The last record of a recording whose writer never finished it stamped
// back (a bit of its stamp flipped, still within the order sources come
// in), a place before it: the place is told at the time of the record
// before it, not held to the last record's damaged stamp.
TEST(damage_property, a_last_record_stamped_back_does_not_pull_places_before_it) {
  const s_sound& s = sound(false);
  const size_t last = s.at.size() - 1, place = last - 5;
  ASSERT_EQ(decode_record_head(s.file.data() + s.at[place].first).packed, 1);
  s_edited e(
      [&](std::vector<uint8_t>& b) {
        b[s.at[place].first + 116] ^= 1; // inside its packed payload
        b[s.at[last].first + 17] ^= 1;   // its stamp 2.56 s back
      },
      false);
  ASSERT_TRUE(e.play->loaded);
  ASSERT_EQ(e.play->reader.gaps().size(), 1u);
  const s_kvr700_file::s_gap& g = e.play->reader.gaps().front();
  EXPECT_EQ(g.at, s.at[place].first);
  EXPECT_EQ(s_devices::damage_of(e.play->reader, &g).seconds,
            (s.played[place - 1].timestamp - s.first_time) / 100);
}

// A header damaged so that the records are scanned, and the second line's
// stamp damaged far ahead: the first line, which the third agrees with, is
// where the time is counted from, and a place at the end of the records
// is told at their last second.
TEST(damage_property, a_second_line_stamped_ahead_leaves_the_time_counted_from_the_first) {
  const s_sound& s = sound(e_source::paced);
  const std::vector<size_t> lines = line_records(s);
  ASSERT_GT(lines.size(), 3u);
  s_edited e(
      [&](std::vector<uint8_t>& b) {
        b[34] ^= 1;                           // the header
        b[s.at[lines[1]].first + 17] ^= 0x20; // 81.92 s ahead
      },
      e_source::paced);
  ASSERT_TRUE(e.play->loaded);
  EXPECT_EQ(e.play->reader.first_entry_time(), s.played[lines[0]].timestamp);
  ASSERT_FALSE(e.play->reader.gaps().empty());
  const s_kvr700_file::s_gap& g = e.play->reader.gaps().back();
  EXPECT_EQ(g.at, s.blocks[1].second);
  EXPECT_EQ(s_devices::damage_of(e.play->reader, &g).seconds, (s.last_time - s.first_time) / 100);
}

// Bytes put in in front of a finished file's records move every closing
// block, and the offset the header names for the index lands in a record
// head whose sizes read as an index of no bytes and whose stamp as an end
// block without marks: that is no index (a writer's end block has its
// marks or the file's end right behind it), and the records behind it
// play.
TEST(damage_property, an_empty_index_named_inside_the_records_does_not_end_them) {
  const s_sound& s = sound(true);
  s_edited e([](std::vector<uint8_t>& b) { b.insert(b.begin() + long(file_header_size), 818, 0); });
  ASSERT_TRUE(e.play->loaded);
  EXPECT_TRUE(e.play->reader.damaged());
  EXPECT_TRUE(every_record_played_but(s, *e.play, {}));
}
