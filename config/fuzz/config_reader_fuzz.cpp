// Arbitrary bytes as a configuration file: the reader must refuse or take
// them without harm, and whatever it takes must write and read back the same,
// every device's element tree included.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "config/s_config_file.h"
#include "config/xml_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static s_core::s_xml::s_xml_library library;
  const std::vector<uint8_t> bytes(data, data + size);
  s_core::s_config_data config;
  std::wstring error;
  if (!s_core::parse_configuration(bytes, config, error))
    return 0;
  std::string text;
  if (s_core::write_configuration(config, text, error) != s_core::e_write_error::none)
    return 0;
  s_core::s_config_data again;
  if (!s_core::parse_configuration(std::vector<uint8_t>(text.begin(), text.end()), again, error) ||
      again != config)
    std::abort();
  return 0;
}
