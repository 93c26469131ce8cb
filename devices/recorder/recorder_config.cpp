/*
 * Reads a recorder device's configuration tree into plain group records. read_recorder_config
 * walks the device's samples children and keeps a group only when it has a name and an extension
 * and its name is not already taken. For each sample it resolves the id byte through sample_byte,
 * then turns each packet child into a rule through packet_id_rule. Rules with the initial sample
 * id go to initial_rules and all others to record_rules.
 */
#include "devices/recorder/recorder_config.h"

#include <algorithm>
#include <cwchar>

#include "shared/s_logger.h"

namespace s_core::s_recorder {
namespace {

bool flag(const s_config_node& node, const wchar_t* name) {
  // Only the exact text "1" is on; "true" or " 1" read as off.
  return node.get_prop(name) == L"1";
}

// The usual decimal conversion: leading blanks, a sign, digits; no digits
// gives 0.
long decimal(const std::wstring& text) {
  return std::wcstol(text.c_str(), nullptr, 10);
}

// The stored sample byte; -1 marks initial packets. The byte is signed in a
// record, so ids above 127 cannot be told from a continued entry: such a
// sample is recorded untracked rather than lost.
uint8_t sample_byte(const std::wstring& group, const s_config_node& sample) {
  // Id text without digits reads as 0, so it becomes sample 0 without any warning.
  const long id = decimal(sample.get_prop(L"id"));
  if (id == -1)
    return initial_sample_id;
  if (id >= 0 && id <= 127)
    return uint8_t(id);
  s_logger::log_f(
      L"Recorder group '%s': sample id %ld is not valid; its packets are recorded without an index", L"", 0,
      s_logger::WARNING, group.c_str(), id);
  return 0;
}

} // namespace

bool packet_id_rule(const std::wstring& id, uint32_t& value, uint32_t& mask) {
  if (id.empty())
    return false;
  // Only the low byte of each of the first four characters counts: "AB" gives value 0x41420000 and
  // mask 0xFFFF0000.
  const size_t letters = std::min<size_t>(id.size(), 4);
  value = 0;
  mask = 0;
  for (size_t i = 0; i < letters; ++i) {
    const unsigned shift = 24 - 8 * unsigned(i);
    value |= (uint32_t(id[i]) & 0xFF) << shift;
    mask |= 0xFFu << shift;
  }
  return true;
}

std::vector<s_group_config> read_recorder_config(const s_config_node& device) {
  std::vector<s_group_config> groups;
  for (const s_config_node& samples : device.children) {
    if (samples.name != L"samples")
      continue;
    s_group_config g;
    g.name = samples.get_prop(L"name");
    g.ext = samples.get_prop(L"ext");
    // The name is checked only against groups already kept, so the first element with a name wins.
    const bool repeated =
        std::any_of(groups.begin(), groups.end(), [&](const s_group_config& o) { return o.name == g.name; });
    if (g.name.empty() || g.ext.empty() || repeated)
      continue;
    g.can_use_limit = flag(samples, L"can_use_limit");
    g.enable_manual = flag(samples, L"enable_manual");
    for (const s_config_node& sample : samples.children) {
      if (sample.name != L"sample")
        continue;
      const uint8_t id = sample_byte(g.name, sample);
      for (const s_config_node& packet : sample.children) {
        if (packet.name != L"packet")
          continue;
        s_sample_packet rule;
        // A packet without an id gives no rule and is skipped.
        if (!packet_id_rule(packet.get_prop(L"id"), rule.value, rule.mask))
          continue;
        rule.sample_id = id;
        rule.packed = flag(packet, L"packed");
        // These flags come from the sample, so every rule of one sample shares them.
        rule.index_table = flag(sample, L"idx_tbl");
        rule.index_time = flag(sample, L"idx_time");
        rule.mark_sample = flag(sample, L"use_em_table");
        (id == initial_sample_id ? g.initial_rules : g.record_rules).push_back(rule);
      }
    }
    groups.push_back(std::move(g));
  }
  return groups;
}

} // namespace s_core::s_recorder
