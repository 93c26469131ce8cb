#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "devices/pingnode/input_log_limiter.h"
#include "devices/recorder/format/record_layout.h"
#include "devices/recorder/format/record_packing.h"
#include "devices/recorder/format/s_em_tables.h"
#include "devices/recorder/format/s_index_tables_sample.h"
#include "devices/recorder/format/s_io_file.h"
#include "devices/recorder/format/s_mark_journal.h"
#include "devices/recorder/record_file_name.h"
#include "devices/recorder/recorder_config.h"
#include "devices/recorder/s_track_sample.h"
#include "devices/recorder/s_write_queue.h"
#include "shared/i_device.h"
#include "shared/i_storage_packets.h"
#include "shared/tpl_buff_dynamic_resize.h"

namespace s_core::s_file_v_1 {

// How a record writer is built. Tests make its packing slow or its queue
// short.
struct s_writer_options {
  // A little below 4 GiB, leaving room for the closing blocks.
  static constexpr uint64_t default_size_cap = 0xF0000000;
  // Compresses n bytes into at most `capacity` bytes; the packed size, or 0
  // when it would not fit.
  using t_pack = std::function<uint32_t(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity)>;

  uint64_t size_cap = default_size_cap;
  // Bytes of records waiting for the writer's thread, at most (each counted
  // with what its copy costs besides); beyond it a record is dropped. 64 of
  // the longest lines a sounder sends, or a backlog of ship data hundreds of
  // thousands of sentences long: a source that delivers what it held back
  // all at once costs nothing.
  uint64_t queue_bytes = 64ull << 20;
  // Empty: zlib at its default level.
  t_pack pack;
};

// The writer of one sample group: appends every subscribed packet to the
// group's current record file, keeps the group's initial packets, the index
// of its tracked samples and its marks, and writes them behind the records
// when the file is finished. The initial packets are also written as the
// first records of every file (and a kind first met later, when it comes),
// so a file whose writer never finished it still tells what its echo lines
// came from.
//
// A file is the users' data. Every write is checked: a failed record is cut
// off again, so a file always ends at its last complete record; a full disk
// finishes the file with its closing blocks when they still fit and leaves
// it unfinished (readable by scanning) when they do not, with an ERROR line
// either way, and raises "stop_recorder_disk_full" (any other failure
// "stop_recorder_failed"), naming the file, so that the application
// switches recording off and tells the operator; so does a file that cannot
// be made at all (a full disk then names none: no file was started). The
// closing blocks reach the disk before the header names them. A file never
// grows past the size cap (below 4 GiB, since its offsets are 32-bit): at
// the cap recording goes on in a new file. While a file is written its
// advisory lock is held (s_io_file::try_lock), so a player leaves it alone.
//
// Marks are keyed by the number of the index entry that holds the marked
// line (the line's ping number is looked up among the lines written), as a
// player numbers the entries it plays. A mark on a line the file does not
// hold (shown before recording started) cannot be kept: it is logged and
// "mark_not_kept" is raised with the file's path. Each mark also reaches the disk as it
// is set, in a companion file beside the record file (s_mark_journal) that
// stays for the readers of a file left without its mark table and goes once
// the table is written.
//
// Threads: packets arrive on the packet store's dispatcher thread, commands
// on the application's thread; the file is written by the writer's own
// thread. The dispatcher only copies a packet into a bounded queue, or drops
// and counts it when the queue is full: it never waits for compression or
// for the disk. Commands go through the same queue, in order with the
// packets, and their callers wait until the writer's thread has run them; a
// command given on the writer's thread itself (from inside the stop event)
// runs at once.
//
// Lock order: m_file_lock (the writer's thread, and queries), then
// m_front_lock (what the dispatcher and the commands share: kept initial
// packets, settings, whether packets are taken), then the queue's own lock,
// the mark table's and the logger's. No lock is held while the stop event is
// raised, so the application may answer it with "close" on the same thread.
class s_record_file final : public s_proto::i_listener_event_packet {
public:
  static constexpr uint64_t default_size_cap = s_writer_options::default_size_cap;

  using s_options = s_writer_options;

  struct s_subscription {
    uint32_t type;
    uint32_t mask;
  };

  explicit s_record_file(s_recorder::s_group_config config,
                         s_recorder::t_local_clock clock = s_recorder::local_time_now,
                         s_options options = {});
  s_record_file(const s_record_file&) = delete;
  s_record_file& operator=(const s_record_file&) = delete;
  // Writes what was queued, then closes a file still open as it stands,
  // without the closing blocks.
  ~s_record_file();

  // On the dispatcher thread: keeps an initial packet, or queues a copy of a
  // packet to record.
  void on_packet(s_proto::i_packet* packet) override;

  // The store entries the writer needs: its initial-packet rules, its record
  // rules and "RSP1", in that order, leaving out each entry whose packets
  // an earlier or wider entry already brings, so that no packet arrives
  // twice.
  std::vector<s_subscription> subscriptions() const;
  // The device that raises the limit event; set before subscribing.
  void set_owner(s_devices::i_device* owner) { m_owner = owner; }

  const std::wstring& name() const { return m_config.name; }

  // Commands. Each returns once the writer's thread has done it, after the
  // packets taken before it.
  // Starts a new file named from the prefix when the writer is enabled; a
  // file still open is finished first.
  void start_record(const std::wstring& prefix);
  // Finishes the open file (closing blocks, header) and closes it; without
  // a file only the per-file state is cleared.
  void close_file();
  void release_initial_packets();
  void forget_kinds();
  // Limits apply only to groups that allow them; n megabytes, 0 = none.
  void enable_limit(uint8_t megabytes);
  void disable_limit();
  void set_auto_restart(bool on);
  void set_enabled(bool on);
  // Packets are no longer taken; the file stays open until close_file.
  void stop_recording();
  // Returns once every packet taken so far is written (or dropped).
  void wait_written();

  bool enabled() const;
  bool recording() const;
  bool auto_restart() const;
  uint32_t limit() const;
  // The open file's name, empty without one.
  std::wstring file_name() const;

private:
  // --- the dispatcher's side (s_record_file.cpp), under m_front_lock ---
  void hold_initial(s_proto::i_packet* packet);
  void queue_copy(s_recorder::s_write_job::e_kind kind, s_proto::i_packet* packet, uint64_t bytes);
  const s_recorder::s_sample_packet* record_rule(uint32_t type) const;
  // Runs `back` on the writer's thread after `front` (under m_front_lock;
  // false: nothing to do) and waits for it.
  void command(const std::function<bool()>& front, std::function<bool()> back);
  bool on_writer_thread() const { return std::this_thread::get_id() == m_thread.get_id(); }
  void run();
  bool run_locked(const std::function<bool()>& work);
  // The event for why recording stopped by itself; writer's thread.
  void raise_stop_event();
  // Recording stops on the writer's thread for a write or a file that
  // failed: why, as the file's error tells, and which file.
  void failed_on(const std::wstring& file);
  void not_started();

  // --- the writer's thread (record_writing.cpp), under m_file_lock ---
  bool do_job(s_recorder::s_write_job& job);
  bool write_packet(s_proto::i_packet* packet);
  bool write_initial(s_proto::i_packet* packet);
  bool write_record(int8_t sample, s_proto::i_packet* packet, bool mark_rule, bool check_limit);
  void take_mark(s_proto::i_packet* packet);
  bool encode_record(s_proto::i_packet* packet, bool compressed);
  uint32_t pack(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity);
  bool at_limit_locked();
  bool start_locked(const std::wstring& prefix);
  bool write_leading_initial();
  void finish_locked(bool closing_blocks);
  bool write_closing_blocks();
  bool write_index_block(s_recorder::s_file_header& header);
  bool offset_fits() const { return m_file.position() <= UINT32_MAX; }
  void write_failed();
  void stop_taking();
  // Copies of the kept initial packets, one reference each.
  std::vector<s_proto::i_packet*> kept_initial();

  const s_recorder::s_group_config m_config;
  const s_recorder::t_local_clock m_clock;
  const s_options m_options;
  bool m_has_mark_rule = false;
  s_devices::i_device* m_owner = nullptr;

  mutable std::mutex m_front_lock;           // guards m_initial to m_enabled
  std::vector<s_proto::i_packet*> m_initial; // clones, one reference each
  bool m_initial_overflow_logged = false;
  bool m_taking = false; // packets are queued for the writer
  uint32_t m_limit = 0;  // bytes; 0 = none
  bool m_auto_restart = false;
  bool m_enabled;
  s_devices::s_input_log_limiter m_drop_log;

  s_recorder::s_write_queue m_queue;

  mutable std::mutex m_file_lock; // guards what follows: the file and its tables
  s_recorder::s_file_header m_header;
  s_recorder::s_track_sample m_tracker;
  s_recorder::s_index_tables_sample m_index;
  s_recorder::s_em_tables m_marks;
  s_recorder::s_mark_journal m_journal; // the marks on the disk as they are set
  s_recorder::s_io_file m_file;
  std::wstring m_file_name;
  s_recorder::s_packer m_packer;
  // Work buffers: 24 bytes of record head in front of the payload.
  tpl_buff_dynamic_resize<uint8_t> m_raw;
  tpl_buff_dynamic_resize<uint8_t> m_packed;
  uint8_t* m_record = nullptr; // the encoded record: head and payload
  uint32_t m_record_size = 0;
  bool m_oversize_logged = false;
  std::wstring m_prefix;
  // Why recording stopped by itself last, and the file it was writing.
  enum class e_stop : uint8_t { limit, disk_full, failed };
  e_stop m_stop = e_stop::limit;
  std::wstring m_stop_file;
  uint64_t m_written = 0; // header and records of the current file
  bool m_recording = false;
  bool m_starting = false; // the kept initial packets are written as a file's first records
  // Entries opened in the current file, by sample id, and which entry holds
  // the lines of each ping number of the marked samples (in file order).
  uint32_t m_entries[256] = {};
  std::vector<std::pair<uint32_t, uint32_t>> m_line_entries;
  // The writer's thread alone: the file a mark just taken could not be kept
  // in, for "mark_not_kept", raised once the file lock is let go.
  std::wstring m_unkept_mark_file;

  std::thread m_thread; // last: started when everything else is made
};

} // namespace s_core::s_file_v_1
