#include "rigtune/core/config_losses.h"

#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "links/ipwire/param_text.h"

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
std::wstring shown(const std::wstring& value, size_t from = 0) {
  constexpr size_t longest = 64;
  const std::wstring lead = from ? L"..." : L"";
  return value.size() - from <= longest ? lead + value.substr(from)
                                        : lead + value.substr(from, longest) + L"...";
}

// Two long values that begin alike are shown from a little before where
// they part, so they never read as one text.
std::pair<std::wstring, std::wstring> shown_apart(const std::wstring& a, const std::wstring& b) {
  constexpr size_t context = 8;
  size_t same = 0;
  while (same < a.size() && same < b.size() && a[same] == b[same])
    ++same;
  const size_t from = same > 2 * context ? same - context : 0;
  return {shown(a, from), shown(b, from)};
}

// A link's parameter text as its pairs, each key with how many times it
// came before (the n-th "dst" matches the n-th); false when the text is not
// wholly such pairs.
using t_pairs = std::map<std::pair<std::wstring, int>, std::wstring>;
bool param_pairs(const std::wstring& text, t_pairs& pairs, std::vector<std::pair<std::wstring, int>>& order) {
  std::map<std::wstring, int> seen;
  std::wstring again;
  s_io::for_each_param(text, [&](const std::wstring& key, const std::wstring& value) {
    const std::pair<std::wstring, int> at{key, seen[key]++};
    pairs[at] = value;
    order.push_back(at);
    again += key + L":" + value + L";";
  });
  return !pairs.empty() && again == text;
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

// A value the save writes otherwise. A link's parameter text is told key
// by key: each key the save leaves out or writes otherwise (keys it adds,
// or pairs in another order, lose nothing).
void compare_value(const std::wstring& place, const std::wstring& read, const std::wstring& written,
                   std::vector<std::wstring>& lost) {
  t_pairs was, will;
  std::vector<std::pair<std::wstring, int>> order, unused;
  if (!param_pairs(read, was, order) || !param_pairs(written, will, unused)) {
    const auto [a, b] = shown_apart(read, written);
    lost.push_back(place + L" = '" + a + L"' is written as '" + b + L"'");
    return;
  }
  for (const auto& at : order) {
    const std::wstring key = place + L" key '" + shown(at.first) + L"'";
    const auto kept = will.find(at);
    if (kept == will.end())
      lost.push_back(key + L" = '" + shown(was[at]) + L"' is left out");
    else if (!same_value(was[at], kept->second))
      lost.push_back(key + L" = '" + shown(was[at]) + L"' is written as '" + shown(kept->second) + L"'");
  }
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
      compare_value(place + L": '" + shown(prop.name) + L"'", prop.value, kept->value, lost);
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
