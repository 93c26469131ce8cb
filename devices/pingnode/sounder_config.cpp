/*
 * Reads a sounder device's configuration element into an s_sounder_config and keeps a list of the
 * numbers it could not take. read_sounder_config walks the children in order and hands each
 * attribute to an s_numbers reader. That reader shares the device id and the refused list by
 * reference. Each read first drops any earlier refusal for the same element and attribute. It then
 * returns the value, or logs a warning, records a refusal and returns 0. refused_numbers_text
 * later turns that list into text.
 */
#include "devices/pingnode/sounder_config.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "devices/pingnode/transceiver_type.h"
#include "platform/decimal_text.h"
#include "shared/s_logger.h"

namespace s_core::s_devices::s_ktrb_network {
namespace {

// One device element's numbers. A missing attribute reads as 0; a text that
// is not a whole number in range reads as 0 as well, and the log says which
// device, attribute and text, so that a hand-edited file's mistake is found.
class s_numbers {
public:
  s_numbers(const std::wstring& device, std::vector<s_refused_number>& refused)
      : m_device(device), m_refused(refused) {}

  // Only plain digits are taken, so "-5" and "+5" are refused. At most ten digits means at most
  // 9999999999, which fits int64, so the range test alone decides. For example, "4294967297"
  // against UINT32_MAX is refused and reads as 0, while " 42 " trims to "42" and gives 42.
  uint32_t whole(const s_config_node& node, const wchar_t* name, uint32_t high) const {
    forget(node, name);
    const std::wstring text = trimmed(node.get_prop(name));
    if (text.empty())
      return 0;
    // An empty or all-blank text returns before this line, so it reads as 0 without a refusal.
    const bool digits = text.find_first_not_of(L"0123456789") == std::wstring::npos && text.size() <= 10;
    const int64_t value = digits ? s_platform::decimal_to_int(text) : -1;
    if (value >= 0 && value <= int64_t(high))
      return uint32_t(value);
    refuse(node, name, text, L"a whole number from 0 to " + std::to_wstring(high));
    return 0;
  }

  // With a decimal point whatever the locale says.
  double real(const s_config_node& node, const wchar_t* name) const {
    forget(node, name);
    const std::wstring text = trimmed(node.get_prop(name));
    if (text.empty())
      return 0;
    // from_chars takes char text. Any non-ASCII wide character becomes '?', so it makes the parse
    // fail instead of wrapping into some ASCII character.
    std::string narrow;
    for (wchar_t c : text)
      narrow += (c > 0 && c < 128) ? char(c) : '?';
    double value = 0;
    const char* end = narrow.data() + narrow.size();
    // from_chars ignores the locale. at == end requires the whole text to be consumed, so "1,5"
    // stops at the comma and is refused. isfinite refuses "inf" and "nan", which from_chars would
    // accept.
    const auto [at, error] = std::from_chars(narrow.data(), end, value);
    if (error == std::errc() && at == end && std::isfinite(value))
      return value;
    refuse(node, name, text, L"a number");
    return 0;
  }

private:
  // Trims only spaces and tabs from both ends; a text of nothing else gives an empty string.
  static std::wstring trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L" \t");
    return first == std::wstring::npos ? std::wstring()
                                       : text.substr(first, text.find_last_not_of(L" \t") - first + 1);
  }
  void refuse(const s_config_node& node, const wchar_t* name, const std::wstring& text,
              const std::wstring& wanted) const {
    // The text is cut to 64 characters in both the log line and the record, so a very long
    // attribute cannot flood either.
    s_logger::log_f(L"Transceiver '%s': '%s' = '%s' is not %s; 0 is used", L"", 0, s_logger::WARNING,
                    m_device.c_str(), name, text.substr(0, 64).c_str(), wanted.c_str());
    m_refused.push_back({node.name, name, text.substr(0, 64)});
  }
  // A later child of the same name overwrites what an earlier one said.
  void forget(const s_config_node& node, const wchar_t* name) const {
    std::erase_if(m_refused,
                  [&](const s_refused_number& r) { return r.element == node.name && r.attribute == name; });
  }

  const std::wstring& m_device;
  std::vector<s_refused_number>& m_refused;
};

} // namespace

void read_sounder_config(const s_config_node& node, s_sounder_config& config) {
  s_data::s_cfg_sounder_struct& record = config.record;
  record.source_id = node.get_prop(L"id");
  // Each read starts with an empty refused list. Record fields whose child or attribute is absent
  // keep the values config already held.
  config.refused.clear();
  const s_numbers read(record.source_id, config.refused);
  // any lets 32-bit fields take their whole range; word bounds the fields cast to uint16_t, so
  // those casts lose nothing.
  constexpr uint32_t any = UINT32_MAX, word = UINT16_MAX;
  for (const s_config_node& child : node.children) {
    if (child.name == L"link") {
      config.link_id = child.get_prop(L"id");
    } else if (child.name == L"config") {
      record.serial_number = read.whole(child, L"sn", any);
      decode_type_code(record, read.whole(child, L"type", 255));
    } else if (child.name == L"termosensor") {
      record.sensor_type = read.whole(child, L"sensor_type", any);
      record.sha = read.real(child, L"sha");
      record.shb = read.real(child, L"shb");
      record.shc = read.real(child, L"shc");
    } else if (child.name == L"hf_freq") {
      record.hf_frequency = read.whole(child, L"freq", any);
    } else if (child.name == L"lf_freq") {
      record.lf_frequency = read.whole(child, L"freq", any);
      decode_trawl_type(record, read.whole(child, L"trawl_type", word));
    } else if (child.name == L"info") {
      record.crc = uint16_t(read.whole(child, L"crc", word));
      record.version = uint16_t(read.whole(child, L"ver", word));
      // Attributes are named ip1..ip4 and mac1..mac6, following the array sizes; each byte is
      // limited to 255.
      for (size_t i = 0; i < config.ip.size(); ++i)
        config.ip[i] = uint8_t(read.whole(child, (L"ip" + std::to_wstring(i + 1)).c_str(), 255));
      for (size_t i = 0; i < config.mac.size(); ++i)
        config.mac[i] = uint8_t(read.whole(child, (L"mac" + std::to_wstring(i + 1)).c_str(), 255));
    }
  }
}

// Entries are joined by newlines with no trailing one, and an empty list gives an empty string. A
// 30-character text shows as its first 24 characters plus "...".
std::wstring refused_numbers_text(const std::vector<s_refused_number>& refused) {
  constexpr size_t longest = 24;
  std::wstring text;
  for (const s_refused_number& r : refused) {
    const std::wstring shown = r.text.size() <= longest ? r.text : r.text.substr(0, longest) + L"...";
    text += (text.empty() ? L"" : L"\n") + r.element + L" " + r.attribute + L"=\"" + shown + L"\"";
  }
  return text;
}

} // namespace s_core::s_devices::s_ktrb_network
