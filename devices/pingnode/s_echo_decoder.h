#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "devices/pingnode/i_echo_sink.h"
#include "devices/pingnode/settings_body.h"
#include "shared/s_data_sounder.h"

namespace s_core::s_devices::s_ktrb_network {

// Splits the sample words of an echo frame by channel and hands one echo line
// per channel to the sink: SC1n for a sounder channel, TC1n for the trawl
// channel of a trawl configuration. The lines borrow the decoder's sample
// buffers and the restore table, so decoding allocates nothing; the store
// copies what it keeps.
class s_echo_decoder {
public:
  explicit s_echo_decoder(size_t max_samples);
  s_echo_decoder(const s_echo_decoder&) = delete;
  s_echo_decoder& operator=(const s_echo_decoder&) = delete;

  // `words` holds `count` little-endian sample words; at most max_samples are
  // read. `transducer` is the trailer's trawl transducer byte.
  void decode(const uint8_t* words, size_t count, uint8_t transducer, const s_settings_body& settings,
              const s_data::s_cfg_sounder_struct& config, int32_t tag, i_echo_sink& sink);

  uint32_t sample_count(unsigned channel) const { return m_count[channel & 1]; }
  const uint16_t* samples(unsigned channel) const { return m_samples[channel & 1].get(); }

private:
  void put_sounder_line(unsigned channel, const s_settings_body& settings,
                        const s_data::s_cfg_sounder_struct& config, int32_t tag, i_echo_sink& sink);
  void put_trawl_line(uint8_t transducer, const s_settings_body& settings,
                      const s_data::s_cfg_sounder_struct& config, int32_t tag, i_echo_sink& sink);

  size_t m_max;
  std::unique_ptr<uint16_t[]> m_samples[2];
  uint32_t m_count[2] = {};
  s_data::s_sounder_struct m_lines[2];
  s_data::s_trawl_struct m_trawl;
};

} // namespace s_core::s_devices::s_ktrb_network
