/*
 * Splits little-endian sample words into a low-frequency and a high-frequency buffer by each
 * word's channel bit, then fills the echo line structures from the settings body and hands them to
 * the sink. The constructor lends each line a decoder buffer and the restore table once. After
 * that, decode only rewrites counts and settings fields, so no frame allocates. The high-frequency
 * line goes out first. The low-frequency samples then become a sounder line, a trawl line, or
 * nothing, depending on the configuration and the transducer byte.
 */
#include "devices/pingnode/s_echo_decoder.h"

#include <algorithm>

#include "devices/pingnode/echo_frame.h"
#include "devices/pingnode/echo_restore_table.h"
#include "shared/fourcc.h"

namespace s_core::s_devices::s_ktrb_network {
namespace {

// Lends the buffer and the table to a line; the line never frees them.
template <class T> void lend(T& line, uint16_t* samples) {
  line.samples.data = samples;
  line.samples.capacity = 0;
  line.restore.rows = const_cast<s_sounder::s_restore_echodata_row*>(echo_restore_table);
  line.restore.count = echo_restore_rows;
  line.restore.owned = 0;
}

// Without a branch: the amplitude goes into both buffers and only its own
// channel's count moves on (each buffer has one spare cell).
inline void split_word(uint16_t word, uint16_t* lf, uint16_t* hf, uint32_t& n_lf, uint32_t& n_hf) {
  const uint16_t amplitude = word & echo_amplitude_mask;
  const uint32_t high = word >> 15;
  lf[n_lf] = amplitude;
  hf[n_hf] = amplitude;
  // word >> 15 is 0 or 1, so exactly one count moves on; a word with its top bit set advances only
  // n_hf.
  n_lf += 1 - high;
  n_hf += high;
}

} // namespace

s_echo_decoder::s_echo_decoder(size_t max_samples)
    : m_max(max_samples), m_samples{std::make_unique<uint16_t[]>(max_samples + 1),
                                    std::make_unique<uint16_t[]>(max_samples + 1)} {
  for (unsigned ch = 0; ch < 2; ++ch) {
    lend(m_lines[ch], m_samples[ch].get());
    m_lines[ch].channel = ch;
  }
  // The trawl line shares the low-frequency buffer, as put_trawl_line reports only channel 0's
  // count.
  lend(m_trawl, m_samples[0].get());
}

void s_echo_decoder::decode(const uint8_t* words, size_t count, uint8_t transducer,
                            const s_settings_body& settings, const s_data::s_cfg_sounder_struct& config,
                            int32_t tag, i_echo_sink& sink) {
  // Clamping keeps every write within the max_samples + 1 cells of each buffer, whatever size the
  // frame claims.
  count = std::min(count, m_max);
  uint16_t* lf = m_samples[0].get();
  uint16_t* hf = m_samples[1].get();
  uint32_t n_lf = 0, n_hf = 0;
  // Transceivers send a channel's samples in runs or interleaved with the
  // other's; whole groups of either kind are split with straight copies that
  // the compiler vectorises, anything else word by word.
  constexpr size_t group = 16;
  size_t i = 0;
  for (; i + group <= count; i += group) {
    uint16_t w[group];
    // any gets the channel bit if some word has it, all if every word does; off_pattern flips that
    // bit on odd positions, so it stays clear only for low, high, low, high alternation.
    uint16_t any = 0, all = 0xFFFF, off_pattern = 0;
    for (size_t k = 0; k < group; ++k) {
      w[k] = get_le16(words + 2 * (i + k));
      any |= w[k];
      all &= w[k];
      off_pattern |= uint16_t(w[k] ^ (k & 1 ? echo_channel_bit : 0));
    }
    if (!(any & echo_channel_bit)) {
      for (size_t k = 0; k < group; ++k)
        lf[n_lf + k] = w[k] & echo_amplitude_mask;
      n_lf += group;
    } else if (all & echo_channel_bit) {
      for (size_t k = 0; k < group; ++k)
        hf[n_hf + k] = w[k] & echo_amplitude_mask;
      n_hf += group;
    } else if (!(off_pattern & echo_channel_bit)) {
      // Even positions are low, odd ones high: a group of 16 words gives 8 samples to each
      // channel.
      for (size_t k = 0; k < group / 2; ++k) {
        lf[n_lf + k] = w[2 * k] & echo_amplitude_mask;
        hf[n_hf + k] = w[2 * k + 1] & echo_amplitude_mask;
      }
      n_lf += group / 2;
      n_hf += group / 2;
    } else {
      for (size_t k = 0; k < group; ++k)
        split_word(w[k], lf, hf, n_lf, n_hf);
    }
  }
  // The words left after whole groups, e.g. the last 5 of 37, are split one by one.
  for (; i < count; ++i)
    split_word(get_le16(words + 2 * i), lf, hf, n_lf, n_hf);
  m_count[0] = n_lf;
  m_count[1] = n_hf;

  // The high-frequency line is sent even when the low channel has no samples.
  if (n_hf)
    put_sounder_line(1, settings, config, tag, sink);
  if (!n_lf)
    return;
  // With a trawl type set, a transducer byte above 1 drops the low-frequency samples without a
  // line.
  if (config.trawl_type == 0)
    put_sounder_line(0, settings, config, tag, sink);
  else if (transducer <= 1)
    put_trawl_line(transducer, settings, config, tag, sink);
}

void s_echo_decoder::put_sounder_line(unsigned channel, const s_settings_body& settings,
                                      const s_data::s_cfg_sounder_struct& config, int32_t tag,
                                      i_echo_sink& sink) {
  // Both channels' blocks have the same layout, 24 bytes apart.
  const size_t block = channel ? body::ch1_range : body::ch0_range;
  s_data::s_sounder_struct& line = m_lines[channel];
  line.source_id = config.source_id;
  line.samples.count = m_count[channel];
  line.serial_number = config.serial_number;
  // Offsets are taken relative to channel 0's range field, so the same channel 0 names address
  // channel 1's block.
  line.reserved_word = get_le16(&settings[block + body::ch0_reserved - body::ch0_range]);
  line.range = get_le16(&settings[block]);
  line.power = settings[block + body::ch0_power - body::ch0_range];
  line.tvg = settings[block + body::ch0_tvg - body::ch0_range];
  line.gain = settings[block + body::ch0_gain - body::ch0_range];
  // Any nonzero byte sets the 12 dB flag to 1.
  line.amp_12db = settings[block + body::ch0_add_12db - body::ch0_range] ? 1 : 0;
  sink.put(s_proto::packet_type::sc1(uint8_t(channel)), line, tag);
}

void s_echo_decoder::put_trawl_line(uint8_t transducer, const s_settings_body& settings,
                                    const s_data::s_cfg_sounder_struct& config, int32_t tag,
                                    i_echo_sink& sink) {
  const bool upper = transducer == 0;
  s_data::s_trawl_struct& line = m_trawl;
  line.source_id = config.source_id;
  line.samples.count = m_count[0];
  line.serial_number = config.serial_number;
  line.transducer = transducer;
  // The upper transducer reads channel 0's range field; the lower transducer has fields of its
  // own.
  line.range = get_le16(&settings[upper ? body::ch0_range : body::lower_range]);
  line.tvg = settings[upper ? body::upper_tvg : body::lower_tvg];
  line.transducer_gain = settings[upper ? body::upper_gain : body::lower_gain];
  line.gain = settings[body::trawl_gain];
  line.amp_12db = settings[body::trawl_add_12db] ? 1 : 0;
  // Trawl lines always go out under TC1 with index 0, whichever transducer they come from.
  sink.put(s_proto::packet_type::tc1(0), line, tag);
}

} // namespace s_core::s_devices::s_ktrb_network
