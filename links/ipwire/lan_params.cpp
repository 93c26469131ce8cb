/*
 * Reads a LAN link's parameter text into s_lan_params and decides whether the link can open as
 * written. read_lan_params walks the pairs with for_each_param and keeps only the link's seven
 * keys. It applies each pair through take until the first unusable value, and records every pair
 * per key so that a key written twice can be reported. unreadable_lan_param returns only that
 * report.
 */
#include "links/ipwire/lan_params.h"

#include <map>
#include <vector>

#include "links/ipwire/lan_address.h"
#include "links/ipwire/param_text.h"

namespace s_core::s_io {

namespace {

bool read_port(const std::wstring& value, uint16_t& port) {
  // param_is_number first rules out trailing text and saturated values, so the range check sees
  // the real number. Both 0 and anything above 65535 are refused.
  if (!param_is_number(value) || param_to_int(value) < 1 || param_to_int(value) > UINT16_MAX)
    return false;
  port = uint16_t(param_to_int(value));
  return true;
}

bool read_flag(const std::wstring& value, bool& flag) {
  if (!param_is_number(value))
    return false;
  // Any number other than 0, negative ones included, turns the flag on.
  flag = param_to_int(value) != 0;
  return true;
}

// Takes one pair into `params`; false when its value cannot be used. True
// for a key that is not the link's.
bool take(const std::wstring& key, const std::wstring& value, s_lan_params& params) {
  if (key == L"dst")
    return read_destination(value, params.destination);
  if (key == L"proto")
    return value == L"udp";
  if (key == L"port_listen")
    return read_port(value, params.port_listen);
  if (key == L"port_send")
    return read_port(value, params.port_send);
  if (key == L"enable_listen")
    return read_flag(value, params.enable_listen);
  if (key == L"enable_send")
    return read_flag(value, params.enable_send);
  if (key == L"enable_broadcast")
    return read_flag(value, params.enable_broadcast);
  return true;
}

bool is_link_key(const std::wstring& key) {
  static const wchar_t* const keys[] = {L"dst",           L"proto",       L"port_listen",     L"port_send",
                                        L"enable_listen", L"enable_send", L"enable_broadcast"};
  for (const wchar_t* k : keys)
    if (key == k)
      return true;
  return false;
}

} // namespace

std::optional<s_lan_params> read_lan_params(const std::wstring& text, std::wstring* refused) {
  s_lan_params params;
  std::wstring unusable;
  std::vector<std::wstring> order;
  std::map<std::wstring, std::wstring> pairs_of; // key -> its pairs as written, joined by ";"
  for_each_param(text, [&](const std::wstring& key, const std::wstring& value) {
    if (!is_link_key(key))
      return;
    // order keeps keys in the order they were first written. This makes the reported duplicate the
    // first repeated key in the text, not the first in map order.
    std::wstring& pairs = pairs_of[key];
    if (pairs.empty())
      order.push_back(key);
    pairs += (pairs.empty() ? L"" : L";") + key + L":" + value;
    // After the first unusable pair, take is no longer called. Pairs are still recorded, so
    // duplicates are still counted.
    if (unusable.empty() && !take(key, value, params))
      unusable = key + L":" + value;
  });
  std::wstring twice;
  for (const std::wstring& key : order)
    if (twice.empty() && pairs_of[key].find(L';') != std::wstring::npos)
      twice = pairs_of[key];
  const std::wstring& said = unusable.empty() ? twice : unusable;
  // refused is written in both outcomes, so on success it is emptied.
  if (refused)
    *refused = said;
  if (!said.empty())
    return std::nullopt;
  return params;
}

std::wstring unreadable_lan_param(const std::wstring& param_text) {
  std::wstring refused;
  read_lan_params(param_text, &refused);
  return refused;
}

} // namespace s_core::s_io
