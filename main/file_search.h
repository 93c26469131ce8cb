#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "shared/export.h"

namespace s_core {

// Whether a file name matches a mask of the display's file lists ("*.dat",
// "*.wav", "*.jpg"): '*' stands for any run of characters, '?' for one
// character, and everything else for itself, the letters A to Z in either
// case. Files copied from stations where names ignore case ("PROFILE.DAT",
// "IMG_0001.JPG") are found like any other.
KVR_EXPORT bool name_matches(std::wstring_view mask, std::wstring_view name);

// Calls `found` with folder + name for every entry of the folder (files and
// folders alike, never "." or "..") whose name matches the mask, in the
// order the folder lists them. The folder ends with a separator; '\' in the
// folder or mask counts as '/'. A folder that cannot be read finds nothing;
// names that are not UTF-8 are left out (no path would lead back to them).
void find_matching_files(const std::wstring& folder, const std::wstring& mask,
                         const std::function<void(const std::wstring&)>& found);

} // namespace s_core
