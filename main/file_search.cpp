#include "main/file_search.h"

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/paths.h"
#include "platform/utf16.h"

namespace s_core {
namespace {

wchar_t fold(wchar_t c) {
  return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c;
}

struct s_dir_closer {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

} // namespace

bool name_matches(std::wstring_view mask, std::wstring_view name) {
  // Greedy walk; a mismatch after a '*' lets that star take one more character.
  size_t m = 0;
  size_t n = 0;
  size_t star = std::wstring_view::npos;
  size_t star_name = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == L'*') {
      star = m++;
      star_name = n;
    } else if (m < mask.size() && (mask[m] == L'?' || fold(mask[m]) == fold(name[n]))) {
      ++m;
      ++n;
    } else if (star != std::wstring_view::npos) {
      m = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == L'*')
    ++m;
  return m == mask.size();
}

void find_matching_files(const std::wstring& folder, const std::wstring& mask,
                         const std::function<void(const std::wstring&)>& found) {
  // As the system's own search does, the folder is what comes before the
  // last separator of folder + mask.
  std::wstring pattern = folder + mask;
  std::replace(pattern.begin(), pattern.end(), L'\\', L'/');
  const size_t cut = pattern.rfind(L'/');
  const std::wstring dir = cut == std::wstring::npos ? std::wstring() : pattern.substr(0, cut + 1);
  const std::wstring name_mask = pattern.substr(dir.size());

  // The names are read first, so a listener may change the folder.
  std::vector<std::wstring> names;
  {
    std::unique_ptr<DIR, s_dir_closer> listing(
        ::opendir(dir.empty() ? "." : s_platform::native_path(dir).c_str()));
    if (!listing)
      return;
    while (const dirent* entry = ::readdir(listing.get())) {
      const std::string_view raw = entry->d_name;
      if (raw == "." || raw == "..")
        continue;
      std::wstring name = s_platform::from_utf8(std::string(raw));
      // A name that is not UTF-8 would come back as another file's path.
      if (s_platform::to_utf8(name) != raw)
        continue;
      if (name_matches(name_mask, name))
        names.push_back(std::move(name));
    }
  }
  for (const std::wstring& name : names)
    found(dir + name);
}

} // namespace s_core
