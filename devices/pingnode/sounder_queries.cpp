/*
 * Answers named queries about the sounder's pending settings body from a snapshot, and formats the
 * text reported for a refused transceiver.
 */
#include "devices/pingnode/sounder_queries.h"

#include <string>

#include "devices/pingnode/s_device.h"
#include "shared/s_variant.h"

namespace s_core::s_devices::s_ktrb_network {

bool answer_query(const s_sounder_snapshot& state, const wchar_t* name, s_variant* value) {
  const std::wstring n = name ? name : L"";
  // With a trawl arrangement, "12db_lf" and "gain_lf" read the trawl bytes instead of the channel
  // 0 ones.
  const bool trawl = state.trawl_type != 0;
  struct s_byte_query {
    const wchar_t* name;
    size_t at;
  };
  const s_byte_query bytes[] = {
      {L"tvg_lf", body::ch0_tvg},
      {L"tvg_up_lf", body::upper_tvg},
      {L"tvg_down_lf", body::lower_tvg},
      {L"tvg_hf", body::ch1_tvg},
      {L"power_lf", body::ch0_power},
      {L"power_hf", body::ch1_power},
      {L"fm_lf", body::ch0_fm},
      {L"fm_hf", body::ch1_fm},
      {L"12db_lf", trawl ? body::trawl_add_12db : body::ch0_add_12db},
      {L"12db_hf", body::ch1_add_12db},
      {L"gain_lf", trawl ? body::trawl_gain : body::ch0_gain},
      {L"gain_hf", body::ch1_gain},
      {L"gain_up_lf", body::upper_gain},
      {L"gain_down_lf", body::lower_gain},
  };
  if (value && n == L"min_pingrate") {
    // While not pinging, the answer is 100 rather than a period derived from the pending body.
    value->set_int(state.pinging ? ping_period(state.pending, state.trawl_type, state.velocity) : 100);
    return true;
  }
  for (const auto& q : bytes) {
    // A null value makes every name, known or not, fall through to refuse_unknown_param.
    if (value && n == q.name) {
      value->set_uchar(state.pending[q.at]);
      return true;
    }
  }
  return refuse_unknown_param(n.c_str());
}

std::wstring refused_transceiver_text(const std::wstring& address, const s_data::s_cfg_sounder_struct& record,
                                      const s_refused_transceiver& refused) {
  // Five tab-separated fields: the address, then the configured serial number and type code, then
  // the refused ones.
  return address + L"\t" + std::to_wstring(record.serial_number) + L"\t" + std::to_wstring(record.type_code) +
         L"\t" + std::to_wstring(refused.serial_number) + L"\t" + std::to_wstring(refused.type_code);
}

} // namespace s_core::s_devices::s_ktrb_network
