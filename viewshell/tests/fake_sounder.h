/*
 * Test doubles for the device layer that record what a manager asks of its devices. Each fake
 * sounder turns every set_param call and most get_param calls into a text line, formatted by
 * describe_value, in a journal shared by all fakes, so a test sees the calls of several devices as
 * one sequence. The fake sounder answers "config" with its public record, answers "min_pingrate"
 * with a set value, and answers "identified" without journaling it. The fake unit master hands its
 * fixed device list to an enumeration listener. Tests read the journal with take(), which also
 * clears it, between steps.
 */
#pragma once
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/utf16.h"
#include "shared/i_device.h"
#include "shared/i_unitmaster.h"
#include "shared/s_data_sounder.h"
#include "shared/s_variant.h"

namespace s_core::s_test {

// What several fake devices were asked, in order, one line a call:
// "KTRB1 set_power [01 00 00 00 02 00 00 00]", "KTRB1 cmd",
// "KTRB2 enable_ping u8 1", "KTRB1 ? min_pingrate".
class s_device_journal {
public:
  void add(std::string line) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_lines.push_back(std::move(line));
  }
  // Hands back the lines and leaves the journal empty, so each check sees only the calls made
  // since the previous take.
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> lock(m_lock);
    return std::exchange(m_lines, {});
  }
  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lines;
  }

private:
  // Mutable so that the const lines() can lock it.
  mutable std::mutex m_lock;
  std::vector<std::string> m_lines;
};

// A null or empty value adds nothing, so the journal line ends at the parameter name. Otherwise it
// adds a space, a kind tag and the value, and a blob prints each byte as two hex digits, e.g.
// bytes 1 and 0 give " [01 00]".
inline std::string describe_value(const s_variant* v) {
  if (!v || v->kind == var_empty)
    return "";
  char text[64];
  switch (v->kind) {
  case var_bool: return std::string(" bool ") + (v->value.b ? "1" : "0");
  case var_uchar: return " u8 " + std::to_string(v->value.uc);
  case var_int: return " i32 " + std::to_string(v->value.i);
  case var_uint: return " u32 " + std::to_string(v->value.u);
  case var_double: std::snprintf(text, sizeof text, " f64 %g", v->value.d); return text;
  case var_wstring: return " text";
  case var_blob: {
    std::string out = " [";
    const auto* b = static_cast<const uint8_t*>(v->value.ptr);
    for (uint32_t i = 0; i < v->size; ++i) {
      std::snprintf(text, sizeof text, i ? " %02x" : "%02x", b[i]);
      out += text;
    }
    return out + "]";
  }
  default: return " kind " + std::to_string(v->kind);
  }
}

// A sounder device that writes every parameter it is given into a journal
// and answers "config" with its record and "min_pingrate" with a set value.
class s_fake_sounder final : public s_devices::i_device {
public:
  // The serial number is 1000 plus the id length, 1005 for "KTRB1", and both channel kinds are 1.
  s_fake_sounder(s_device_journal& journal, const std::wstring& id, uint32_t trawl_type = 0)
      : m_journal(journal), m_id(s_platform::to_utf8(id)) {
    config.source_id = id;
    config.serial_number = 1000 + uint32_t(id.size());
    config.lf_channel_kind = 1;
    config.hf_channel_kind = 1;
    config.trawl_type = trawl_type;
  }

  void bind_links(s_io::i_wirehub*) override {}
  void set_storage(s_proto::i_storage_packets*) override {}
  void configure(const s_device_entry*) override {}
  // Every call is journaled, whether refused or not; the result is false only for names passed to
  // refuse.
  bool set_param(const wchar_t* name, s_variant* value) override {
    const std::string n = s_platform::to_utf8(name ? name : L"");
    m_journal.add(m_id + " " + n + describe_value(value));
    std::lock_guard<std::mutex> lock(m_lock);
    return m_refused.count(n) == 0;
  }
  bool get_param(const wchar_t* name, s_variant* value) override {
    const std::wstring n = name ? name : L"";
    if (n == L"config" && value) {
      std::lock_guard<std::mutex> lock(m_lock);
      // A claimed size of 0 returns false and leaves the value untouched.
      if (config_answer_size)
        value->set_blob_ref(&config, config_answer_size);
      return config_answer_size != 0;
    }
    if (n == L"identified" && value) { // asked every second: not journaled
      value->set_bool(identified.load());
      return true;
    }
    // Any other query is journaled with "?", and only min_pingrate gets an answer.
    m_journal.add(m_id + " ? " + s_platform::to_utf8(n));
    if (n == L"min_pingrate" && value) {
      value->set_int(min_pingrate);
      return true;
    }
    return false;
  }
  void set_callback(s_devices::i_callback_device_obj*) override {}
  void tick(unsigned) override {}
  void notify(const wchar_t*, s_variant*) override {}
  void apply_config() override {}

  void refuse(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_refused.insert(name);
  }

  s_data::s_cfg_sounder_struct config;
  // The size the "config" answer claims; 0 refuses the query.
  uint32_t config_answer_size = sizeof(s_data::s_cfg_sounder_struct);
  int32_t min_pingrate = 100;
  // The configured transceiver said who it is on the device's own link.
  std::atomic<bool> identified{false};

private:
  s_device_journal& m_journal;
  const std::string m_id;
  std::mutex m_lock;
  std::set<std::string> m_refused;
};

// A device controller that walks a fixed list of devices.
class s_fake_unitmaster final : public s_devices::i_unitmaster {
public:
  struct s_item {
    std::wstring type;
    std::wstring id;
    s_devices::i_device* device;
  };
  std::vector<s_item> devices;

  bool load_module(const wchar_t*) override { return false; }
  bool is_module_loaded(const wchar_t*) override { return false; }
  s_devices::i_device* get_device(const wchar_t*) override { return nullptr; }
  // A null type lists every device, otherwise only exact type matches, in list order, with mode
  // passed through unchanged.
  void enum_devices(const wchar_t* type, s_devices::i_device_enum* listener, int mode) override {
    for (const auto& d : devices)
      if (!type || d.type == type)
        listener->on_device(d.type.c_str(), d.id.c_str(), d.device, mode);
  }
  bool create_device(const wchar_t*, const s_device_entry*) override { return false; }
  void bind_links(s_io::i_wirehub*) override {}
  s_devices::i_device_tuner* create_tuner(const wchar_t*) override { return nullptr; }
};

} // namespace s_core::s_test
