#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "devices/recorder/format/record_layout.h"
#include "devices/recorder/format/s_em_tables.h"
#include "devices/recorder/format/s_index_tables_sample.h"
#include "devices/recorder/format/s_io_file.h"
#include "devices/recorder/record_file_name.h"
#include "devices/recorder/recorder_config.h"
#include "devices/recorder/s_track_sample.h"
#include "shared/i_device.h"
#include "shared/i_storage_packets.h"
#include "shared/tpl_buff_dynamic_resize.h"

namespace s_core::s_file_v_1 {

// The writer of one sample group: appends every subscribed packet to the
// group's current record file, keeps the group's initial packets, the index
// of its tracked samples and its marks, and writes them behind the records
// when the file is finished.
//
// A file is the users' data. Every write is checked: a failed record is cut
// off again, so a file always ends at its last complete record; a full disk
// finishes the file with its closing blocks when they still fit and leaves
// it unfinished (readable by scanning) when they do not, with an ERROR line
// either way, and raises "stop_recorder_limit" so that the application
// switches recording off. The closing blocks reach the disk before the header names
// them. A file never grows past the size cap (below 4 GiB, since its offsets
// are 32-bit): at the cap recording goes on in a new file.
//
// Packets arrive on the packet store's dispatcher thread, commands on the
// application's thread. Lock order: the writer's lock, then its mark
// table's. The lock is never held while the store is called (the device
// subscribes outside it) or while the limit event is raised, so the
// application may answer that event with "close" on the same thread.
class s_record_file final : public s_proto::i_listener_event_packet {
public:
  // A little below 4 GiB, leaving room for the closing blocks.
  static constexpr uint64_t default_size_cap = 0xF0000000;

  struct s_subscription {
    uint32_t type;
    uint32_t mask;
  };

  explicit s_record_file(s_recorder::s_group_config config,
                         s_recorder::t_local_clock clock = s_recorder::local_time_now,
                         uint64_t size_cap = default_size_cap);
  s_record_file(const s_record_file&) = delete;
  s_record_file& operator=(const s_record_file&) = delete;
  // Closes a file still open as it stands, without the closing blocks.
  ~s_record_file();

  // The recording step for one packet.
  void on_packet(s_proto::i_packet* packet) override;

  // The store entries the writer needs: its initial-packet rules, its record
  // rules and "RSP1", in that order, leaving out each entry whose packets
  // an earlier or wider entry already brings, so that no packet arrives
  // twice.
  std::vector<s_subscription> subscriptions() const;
  // The device that raises the limit event; set before subscribing.
  void set_owner(s_devices::i_device* owner) { m_owner = owner; }

  const std::wstring& name() const { return m_config.name; }

  // Commands, each under the writer's lock.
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
  // Packets are no longer written; the file stays open until close_file.
  void stop_recording();

  bool enabled() const;
  bool recording() const;
  bool auto_restart() const;
  uint32_t limit() const;
  // The open file's name, empty without one.
  std::wstring file_name() const;

private:
  void hold_initial(s_proto::i_packet* packet);
  void take_mark(s_proto::i_packet* packet);
  const s_recorder::s_sample_packet* record_rule(uint32_t type) const;
  bool encode_record(s_proto::i_packet* packet, bool pack);
  bool at_limit_locked();
  void start_locked(const std::wstring& prefix);
  void finish_locked(bool closing_blocks);
  bool write_closing_blocks();
  bool write_index_block(s_recorder::s_file_header& header);
  bool offset_fits() const { return m_file.position() <= UINT32_MAX; }
  void write_failed();

  mutable std::mutex m_lock;
  const s_recorder::s_group_config m_config;
  const s_recorder::t_local_clock m_clock;
  const uint64_t m_size_cap;
  bool m_has_mark_rule = false;
  s_devices::i_device* m_owner = nullptr;

  s_recorder::s_file_header m_header;
  s_recorder::s_track_sample m_tracker;
  s_recorder::s_index_tables_sample m_index;
  s_recorder::s_em_tables m_marks;
  s_recorder::s_io_file m_file;
  std::wstring m_file_name;
  // Work buffers: 24 bytes of record head in front of the payload.
  tpl_buff_dynamic_resize<uint8_t> m_raw;
  tpl_buff_dynamic_resize<uint8_t> m_packed;
  uint8_t* m_record = nullptr; // the encoded record: head and payload
  uint32_t m_record_size = 0;
  std::vector<s_proto::i_packet*> m_initial; // clones, one reference each
  bool m_initial_overflow_logged = false;
  bool m_oversize_logged = false;

  std::wstring m_prefix;
  uint32_t m_mark_base = 0; // ping number of the first marked line; 0 = unset
  uint64_t m_written = 0;   // header and records of the current file
  uint32_t m_limit = 0;     // bytes; 0 = none
  bool m_auto_restart = false;
  bool m_recording = false;
  bool m_enabled;
};

} // namespace s_core::s_file_v_1
