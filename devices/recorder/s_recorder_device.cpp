/*
 * Keeps one record writer per configured group, keyed by the writer's name, and ties each writer's
 * subscriptions to whichever packet store is current. apply_config creates writers for new group
 * names only, and subscribes them at once when a store is already set. set_storage moves every
 * writer's subscriptions from the old store to the new one. set_param sends most commands to every
 * writer, while enable_record, disable_record and get_param address one writer by its name.
 */
#include "devices/recorder/s_recorder_device.h"

#include <utility>

#include "shared/s_variant.h"

namespace s_core::s_devices {

using s_file_v_1::s_record_file;

s_recorder_device::s_recorder_device(s_recorder::t_local_clock clock, uint64_t size_cap)
    : m_clock(std::move(clock)), m_size_cap(size_cap) {}

s_recorder_device::~s_recorder_device() {
  // Each writer is unsubscribed before clear() destroys it, so the store keeps no listener
  // registered for a writer that no longer exists.
  for (auto& [name, w] : m_writers) {
    w->stop_recording();
    unsubscribe(*w);
    w->close_file();
  }
  m_writers.clear();
}

void s_recorder_device::subscribe(s_record_file& w) {
  w.set_owner(this);
  // m_subscribed is used unchecked here, so this is called only once a store is set, as
  // apply_config and set_storage both ensure.
  for (const s_record_file::s_subscription& s : w.subscriptions())
    m_subscribed->add_listener(s.type, &w, s.mask);
}

void s_recorder_device::unsubscribe(s_record_file& w) {
  if (m_subscribed)
    for (const s_record_file::s_subscription& s : w.subscriptions())
      m_subscribed->remove_listener(s.type, &w);
}

void s_recorder_device::set_storage(s_proto::i_storage_packets* store) {
  // m_subscribed still names the old store at this point, so each writer leaves the store it was
  // actually added to; with a null store the writers stay unsubscribed.
  for_each_writer([this](s_record_file& w) { unsubscribe(w); });
  m_subscribed = nullptr;
  s_device::set_storage(store);
  if (!store)
    return;
  m_subscribed = store;
  for_each_writer([this](s_record_file& w) { subscribe(w); });
}

void s_recorder_device::apply_config() {
  for (s_recorder::s_group_config& g : s_recorder::read_recorder_config(entry().node)) {
    // A group whose name already has a writer is skipped, so calling apply_config again keeps the
    // existing writers together with their files and state.
    if (m_writers.count(g.name))
      continue;
    s_file_v_1::s_writer_options options;
    options.size_cap = m_size_cap;
    auto w = std::make_unique<s_record_file>(std::move(g), m_clock, std::move(options));
    if (m_subscribed)
      subscribe(*w);
    const std::wstring name = w->name();
    m_writers.emplace(name, std::move(w));
  }
}

s_record_file* s_recorder_device::writer(const std::wstring& name) const {
  const auto it = m_writers.find(name);
  return it == m_writers.end() ? nullptr : it->second.get();
}

bool s_recorder_device::set_param(const wchar_t* name, s_variant* value) {
  // Each command accepts one value kind: text only from a wide-string variant, a byte only from an
  // unsigned char, and no value from a null or empty variant. A command given another kind falls
  // through to refuse_unknown_param; for example enable_limit with byte 5 calls enable_limit(5) on
  // every writer, but with a string it is refused.
  const std::wstring n = name ? name : L"";
  const wchar_t* text = value && value->kind == var_wstring ? value->value.ws : nullptr;
  const bool has_byte = value && value->kind == var_uchar;
  const uint8_t byte = has_byte ? value->value.uc : 0;
  const bool no_value = !value || value->kind == var_empty;

  if (n == L"start_record" && text)
    for_each_writer([&](s_record_file& w) { w.start_record(text); });
  else if (n == L"clear_config")
    for_each_writer([](s_record_file& w) { w.release_initial_packets(); });
  else if (n == L"clear_track_object" && no_value)
    for_each_writer([](s_record_file& w) { w.forget_kinds(); });
  else if (n == L"close" && no_value)
    for_each_writer([](s_record_file& w) { w.close_file(); });
  else if (n == L"disable_limit" && no_value)
    for_each_writer([](s_record_file& w) { w.disable_limit(); });
  else if (n == L"enable_limit" && has_byte)
    for_each_writer([&](s_record_file& w) { w.enable_limit(byte); });
  else if (n == L"enable_auto" && has_byte)
    for_each_writer([&](s_record_file& w) { w.set_auto_restart(byte != 0); });
  else if ((n == L"enable_record" || n == L"disable_record") && text) {
    // Only the named group changes, and a name with no writer is ignored without a refusal.
    if (s_record_file* w = writer(text))
      w->set_enabled(n == L"enable_record");
  } else
    refuse_unknown_param(name);
  return false;
}

bool s_recorder_device::get_param(const wchar_t* name, s_variant* value) {
  const wchar_t* text = value && value->kind == var_wstring ? value->value.ws : nullptr;
  if (name && std::wstring(name) == L"is_record_enabled" && text) {
    const s_record_file* w = writer(text);
    if (w)
      value->set_uchar(w->enabled() ? 1 : 0);
    // The byte is written only when the group exists; otherwise value is left as the caller passed
    // it.
    return w != nullptr;
  }
  return refuse_unknown_param(name);
}

} // namespace s_core::s_devices
