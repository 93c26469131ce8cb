// The named parameters of the sounder device: each writes its bytes into the
// pending settings body or sets one of the exchange's values.
#include <algorithm>
#include <string>

#include "devices/pingnode/s_device.h"
#include "devices/pingnode/s_sounder_control.h"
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

// The value a parameter takes: a plain kind, or a blob of an exact size.
struct s_expect {
  uint32_t kind;
  uint32_t blob_size; // for var_blob
  bool kind_unknown;  // a value of another kind reads as an unknown name
};

e_check check(const s_variant* value, const s_expect& expect) {
  if (!value || value->kind != expect.kind)
    return expect.kind_unknown ? e_check::not_found : e_check::wrong;
  if (expect.kind == var_blob && (value->size != expect.blob_size || !value->value.ptr))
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

} // namespace

bool s_sounder_control::set_param(const wchar_t* name, const s_variant* value) {
  const std::wstring n = name ? name : L"";
  const bool trawl = has_trawl(m_config.record);

  struct s_param {
    const wchar_t* name;
    s_expect expect;
  };
  static const s_param params[] = {
      {L"enable_ping", {var_uchar, 0, false}},    {L"enable_frequency", {var_blob, 8, false}},
      {L"set_trawl_mode", {var_blob, 4, false}},  {L"set_ranges", {var_blob, 8, false}},
      {L"set_power", {var_blob, 8, false}},       {L"set_tvg", {var_blob, 8, false}},
      {L"set_tvg_trawl", {var_blob, 12, false}},  {L"set_gain_trawl", {var_blob, 12, false}},
      {L"set_fm", {var_blob, 8, false}},          {L"set_add_12db", {var_blob, 8, false}},
      {L"set_gain", {var_blob, 8, false}},        {L"set_velocity", {var_double, 0, true}},
      {L"set_ext_synchro", {var_uchar, 0, true}}, {L"forced_pingrate", {var_blob, 4, false}},
  };

  if (n == L"cmd") {
    apply_cmd();
    return true;
  }
  const s_param* param = nullptr;
  for (const auto& p : params)
    if (n == p.name)
      param = &p;
  const e_check result = param ? check(value, param->expect) : e_check::not_found;
  if (result == e_check::not_found) {
    return refuse_unknown_param(n.c_str());
  }
  bool refused = result == e_check::wrong;
  if (!refused && n == L"set_velocity")
    refused = !(value->value.d >= min_velocity && value->value.d <= max_velocity);
  if (refused) {
    s_logger::log_f(L"Not right type of variable: '%s'", L"", 0, s_logger::ERROR, n.c_str());
    return false;
  }

  // The channel byte names channel 1 (HF) by 1, anything else is channel 0.
  const uint8_t* b = param->expect.kind == var_blob ? bytes(value) : nullptr;
  const bool hf = b && b[0] == 1;
  if (n == L"enable_ping") {
    const bool ping = value->value.uc != 0;
    m_changed = m_changed || ping != m_pinging;
    m_pinging = ping;
  } else if (n == L"enable_frequency") {
    (hf ? m_hf_enabled : m_lf_enabled) = b[4] != 0;
    update_ping_mode();
  } else if (n == L"set_trawl_mode") {
    m_pending[body::ch0_tvg] = b[0];
  } else if (n == L"set_ranges") {
    const size_t at = hf ? body::ch1_range : (!trawl || b[4]) ? body::ch0_range : body::lower_range;
    return put_word(m_pending, at, get_le16(b + 6));
  } else if (n == L"set_power") {
    m_pending[hf ? body::ch1_power : body::ch0_power] = b[4];
  } else if (n == L"set_tvg") {
    m_pending[hf ? body::ch1_tvg : body::ch0_tvg] = b[4];
  } else if (n == L"set_tvg_trawl") {
    m_pending[b[4] ? body::upper_tvg : body::lower_tvg] = b[8];
  } else if (n == L"set_gain_trawl") {
    m_pending[b[4] ? body::upper_gain : body::lower_gain] = b[8];
  } else if (n == L"set_fm") {
    m_pending[hf ? body::ch1_fm : body::ch0_fm] = b[4];
  } else if (n == L"set_add_12db") {
    m_pending[hf ? body::ch1_add_12db : trawl ? body::trawl_add_12db : body::ch0_add_12db] = b[4];
  } else if (n == L"set_gain") {
    return put_byte(m_pending, hf ? body::ch1_gain : trawl ? body::trawl_gain : body::ch0_gain, b[4]);
  } else if (n == L"set_velocity") {
    m_velocity = value->value.d;
    put_le16(&m_pending[body::sample_divisor], sample_divisor(m_velocity));
  } else if (n == L"set_ext_synchro") {
    m_ext_synchro = value->value.uc;
    send_body(m_rx.history().current());
    m_unconfirmed = false;
  } else if (n == L"forced_pingrate") {
    m_forced_period = std::min(get_le16(b), max_forced_period);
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
