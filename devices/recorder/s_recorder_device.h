#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "devices/pingnode/s_device.h"
#include "devices/recorder/s_record_file.h"

namespace s_core::s_devices {

// Records the packets of the packet store into record files: one writer per
// configured sample group, each with its own file, extension, size limit and
// on/off state. No link. Driven by named commands from the application;
// "stop_recorder_limit" tells it that a group reached its size limit without
// auto-restart and closed its file; "mark_not_kept" (the file's path) that a
// mark was set on a line the file being recorded does not hold.
//
// Commands arrive on the application's thread, packets on the store's
// dispatcher thread; each writer writes its file on a thread of its own and
// raises "stop_recorder_limit" there (see s_record_file). The writer table
// changes only while configuring and in the destructor, and no writer's lock
// is held while the device subscribes or unsubscribes.
class s_recorder_device final : public s_device {
public:
  explicit s_recorder_device(s_recorder::t_local_clock clock = s_recorder::local_time_now,
                             uint64_t size_cap = s_file_v_1::s_record_file::default_size_cap);
  // Stops every writer, unsubscribes it and finishes its open file, so that
  // quitting while recording keeps the index, initial packets and marks.
  ~s_recorder_device() override;

  void bind_links(s_io::i_wirehub*) override {}
  // Keeps the store, then subscribes every writer.
  void set_storage(s_proto::i_storage_packets* storage) override;
  // The recorder's commands; false in every case, as its callers expect.
  bool set_param(const wchar_t* name, s_variant* value) override;
  // One query: "is_record_enabled" with a group name (wide text) answers
  // true when a group of that name is configured, the value then a byte: 1
  // while the group is enabled, 0 while not; false when no group has the
  // name.
  bool get_param(const wchar_t* name, s_variant* value) override;
  void apply_config() override;

  // The writer of a group, for tests; null for a name not configured.
  s_file_v_1::s_record_file* writer(const std::wstring& name) const;

private:
  void subscribe(s_file_v_1::s_record_file& w);
  void unsubscribe(s_file_v_1::s_record_file& w);
  template <class F> void for_each_writer(F f) {
    for (auto& [name, w] : m_writers)
      f(*w);
  }

  const s_recorder::t_local_clock m_clock;
  const uint64_t m_size_cap;
  std::map<std::wstring, std::unique_ptr<s_file_v_1::s_record_file>> m_writers; // by group name
  s_proto::i_storage_packets* m_subscribed = nullptr; // the store the writers are subscribed to
};

} // namespace s_core::s_devices
