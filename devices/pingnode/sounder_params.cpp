// The named parameters of the sounder device: each writes its bytes into the
// pending settings body or sets one of the exchange's values.
#include <algorithm>
#include <string>

#include "devices/pingnode/s_device.h"
#include "devices/pingnode/s_sounder_control.h"
#include "devices/pingnode/sounder_param_table.h"
#include "devices/pingnode/transceiver_type.h"
#include "shared/s_logger.h"
#include "shared/s_variant.h"

namespace s_core::s_devices::s_ktrb_network {
namespace {

// A plausible sound velocity in water; outside it the sample divisor
// overflows 16 bits or means nothing.
constexpr double min_velocity = 1300;
constexpr double max_velocity = 1700;
// Bit 15 of the period field is the external-synchronisation flag.
constexpr uint16_t max_forced_period = 0x7FFF;

enum class e_check : uint8_t {
  ok,
  not_found, // logged as an unknown name
  wrong,     // logged as a value of the wrong kind or size
};

e_check check(const s_variant* value, const s_sounder_param_row& row) {
  if (!value || value->kind != row.kind)
    return row.kind_unknown ? e_check::not_found : e_check::wrong;
  if (row.kind == var_blob && (value->size != row.size || !value->value.ptr))
    return e_check::wrong;
  return e_check::ok;
}

const uint8_t* bytes(const s_variant* value) {
  return static_cast<const uint8_t*>(value->value.ptr);
}

// Writes a byte or word of the body; true when it differed.
bool put_byte(s_settings_body& body, size_t at, uint8_t v) {
  const bool changed = body[at] != v;
  body[at] = v;
  return changed;
}
bool put_word(s_settings_body& body, size_t at, uint16_t v) {
  const bool changed = get_le16(&body[at]) != v;
  put_le16(&body[at], v);
  return changed;
}

const s_sounder_param_row* find_row(const std::wstring& name) {
  for (const auto& row : sounder_param_table)
    if (name == row.name)
      return &row;
  return nullptr;
}

// The settings-body byte a blob value goes to, or no_byte. The channel byte
// names channel 1 (HF) by 1, anything else is channel 0.
int body_byte(const s_sounder_param_row& row, const uint8_t* b, bool trawl) {
  if (row.hf != no_byte && b[0] == 1)
    return row.hf;
  if ((trawl || row.lf == no_byte) && row.trawl_up != no_byte)
    return b[4] ? row.trawl_up : row.trawl_down;
  return row.lf;
}

} // namespace

bool s_sounder_control::set_param(const wchar_t* name, const s_variant* value) {
  const std::wstring n = name ? name : L"";
  if (n == L"cmd") {
    apply_cmd();
    return true;
  }
  const s_sounder_param_row* row = find_row(n);
  const e_check result = row ? check(value, *row) : e_check::not_found;
  if (result == e_check::not_found) {
    return refuse_unknown_param(n.c_str());
  }
  bool refused = result == e_check::wrong;
  if (!refused && row->id == e_sounder_param::set_velocity)
    refused = !(value->value.d >= min_velocity && value->value.d <= max_velocity);
  if (refused) {
    s_logger::log_f(L"Not right type of variable: '%s'", L"", 0, s_logger::ERROR, n.c_str());
    return false;
  }

  const uint8_t* b = row->kind == var_blob ? bytes(value) : nullptr;
  const int at = b ? body_byte(*row, b, has_trawl(m_config.record)) : no_byte;
  if (at != no_byte) {
    const bool changed = row->word ? put_word(m_pending, size_t(at), get_le16(b + row->value_at))
                                   : put_byte(m_pending, size_t(at), b[row->value_at]);
    return changed || !row->reports_change;
  }
  switch (row->id) {
  case e_sounder_param::enable_ping: {
    const bool ping = value->value.uc != 0;
    m_changed = m_changed || ping != m_pinging;
    if (ping && !m_pinging)
      start_pinging();
    m_pinging = ping;
    break;
  }
  case e_sounder_param::enable_frequency:
    (b[0] == 1 ? m_hf_enabled : m_lf_enabled) = b[row->value_at] != 0;
    update_ping_mode();
    break;
  case e_sounder_param::set_velocity:
    m_velocity = value->value.d;
    put_le16(&m_pending[body::sample_divisor], sample_divisor(m_velocity));
    break;
  case e_sounder_param::set_ext_synchro:
    m_ext_synchro = value->value.uc;
    send_body(m_rx.history().current());
    m_unconfirmed = false;
    break;
  case e_sounder_param::forced_pingrate:
    m_forced_period = std::min(get_le16(b + row->value_at), max_forced_period);
    break;
  default:
    // Every other row names a settings-body byte.
    break;
  }
  return true;
}

void s_sounder_control::update_ping_mode() {
  const bool lf_kind = m_config.record.lf_channel_kind != 0;
  const bool hf_kind = m_config.record.hf_channel_kind != 0;
  int mode = -1; // unchanged: the transceiver is never told to ping nothing
  if (lf_kind && hf_kind)
    mode = (m_hf_enabled && m_lf_enabled) ? 2 : m_hf_enabled ? 1 : m_lf_enabled ? 0 : -1;
  else if (hf_kind)
    mode = m_hf_enabled ? 1 : -1;
  else
    mode = m_lf_enabled ? 0 : -1;
  if (mode >= 0)
    m_pending[body::ping_mode] = uint8_t(mode);
}

} // namespace s_core::s_devices::s_ktrb_network
