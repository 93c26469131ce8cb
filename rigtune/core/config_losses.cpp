#include "rigtune/core/config_losses.h"

#include <charconv>
#include <cmath>
#include <string>

namespace s_core::s_rigtune {
namespace {

// The whole text as a decimal number (with a point, whatever the locale);
// false when anything else is there.
bool whole_number(const std::wstring& text, double& value) {
  std::string narrow;
  for (wchar_t c : text) {
    if (c < L'+' || c > L'z')
      return false;
    narrow += char(c);
  }
  const char* end = narrow.data() + narrow.size();
  const auto [at, error] = std::from_chars(narrow.data(), end, value);
  return error == std::errc() && at == end && std::isfinite(value);
}

bool same_value(const std::wstring& a, const std::wstring& b) {
  double x = 0, y = 0;
  return a == b || (whole_number(a, x) && whole_number(b, y) &&
                    std::fabs(x - y) <= 1e-12 * std::fmax(1.0, std::fabs(x)));
}

// A value as the user is shown it: long ones cut.
std::wstring shown(const std::wstring& value) {
  constexpr size_t longest = 64;
  return value.size() <= longest ? value : value.substr(0, longest) + L"...";
}

// What tells an element apart from its siblings of the same name.
std::wstring key_of(const s_config_node& node) {
  const std::wstring id = node.get_prop(L"id");
  return id.empty() ? node.get_prop(L"module") : id;
}

std::wstring place_of(const std::wstring& parent, const s_config_node& node) {
  const std::wstring key = key_of(node);
  const std::wstring here = key.empty() ? shown(node.name) : shown(node.name) + L" '" + shown(key) + L"'";
  return parent.empty() ? here : parent + L" / " + here;
}

void compare(const s_config_node& read, const s_config_node& written, const std::wstring& place,
             std::vector<std::wstring>& lost) {
  for (const s_config_prop& prop : read.props) {
    const s_config_prop* kept = nullptr;
    for (const s_config_prop& w : written.props)
      if (w.name == prop.name && !kept)
        kept = &w;
    if (!kept)
      lost.push_back(place + L": '" + shown(prop.name) + L"' = '" + shown(prop.value) + L"' is left out");
    else if (!same_value(prop.value, kept->value))
      lost.push_back(place + L": '" + shown(prop.name) + L"' = '" + shown(prop.value) + L"' is written as '" +
                     shown(kept->value) + L"'");
  }
  std::vector<bool> taken(written.children.size(), false);
  for (const s_config_node& child : read.children) {
    const std::wstring key = key_of(child);
    size_t match = written.children.size();
    for (size_t i = 0; i < written.children.size() && match == written.children.size(); ++i)
      if (!taken[i] && written.children[i].name == child.name && key_of(written.children[i]) == key)
        match = i;
    if (match == written.children.size()) {
      lost.push_back(place_of(place, child) + L" is left out");
      continue;
    }
    taken[match] = true;
    compare(child, written.children[match], place_of(place, child), lost);
  }
}

} // namespace

std::vector<std::wstring> what_save_loses(const s_config_node& read, const s_config_node& written) {
  std::vector<std::wstring> lost;
  if (read.name != written.name)
    lost.push_back(read.name + L" is left out");
  else
    compare(read, written, L"", lost);
  return lost;
}

} // namespace s_core::s_rigtune
