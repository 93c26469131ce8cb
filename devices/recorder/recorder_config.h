#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shared/config_records.h"

// What the recorder's configuration says, read into plain records:
//
//   <samples name ext can_use_limit enable_manual>     one record-file group
//     <sample id idx_tbl idx_time use_em_table>        one sample of it
//       <packet id packed/>                            one packet rule
//
// "1" is on, any other text off; numbers are read as decimals.
namespace s_core::s_recorder {

// Sample id of the rules whose packets are kept as initial packets.
constexpr uint8_t initial_sample_id = 255;

// One packet rule: which types it takes and how they are recorded.
struct s_sample_packet {
  uint32_t value = 0; // the id's letters, first letter in the highest byte
  uint32_t mask = 0;  // which bytes of a type must equal the value
  uint8_t sample_id = 0;
  bool packed = false;
  bool index_table = false;
  bool index_time = false;
  bool mark_sample = false;

  uint32_t key() const { return value & mask; }
  bool matches(uint32_t type) const { return (type & mask) == key(); }
};

// Value and mask of a packet id: one to three letters match every type that
// begins with them, four or more the type of their first four letters.
// False for an empty id.
bool packet_id_rule(const std::wstring& id, uint32_t& value, uint32_t& mask);

// One `samples` element that makes a writer.
struct s_group_config {
  std::wstring name;
  std::wstring ext;
  bool can_use_limit = false;
  bool enable_manual = false;
  std::vector<s_sample_packet> record_rules;  // configuration order
  std::vector<s_sample_packet> initial_rules; // configuration order
};

// The groups of a recorder's device element, in configuration order. A
// `samples` element without a name or an extension, or repeating a name,
// gives nothing. A sample id outside -1 to 127 is logged and its packets are
// recorded untracked.
std::vector<s_group_config> read_recorder_config(const s_config_node& device);

} // namespace s_core::s_recorder
