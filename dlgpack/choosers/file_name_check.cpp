#include "dlgpack/choosers/file_name_check.h"

#include <algorithm>

#include "platform/utf16.h"

namespace s_core::s_dlgpack {
namespace {

// The longest file name the file systems in use take (255 bytes), less the
// room of the temporary file a save writes beside it first ("<name>.tmp-"
// and six letters, platform/file_io.h): a longer name could not be saved.
constexpr size_t max_name_bytes = 255 - 11;

bool is_control(wchar_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

e_file_name check_file_name(const std::wstring& name, const std::wstring& extension) {
  // A leading dot would make the file hidden, where no one looks for it.
  const bool bad = (!name.empty() && name[0] == L'.') || name.find_first_of(L"/\\") != std::wstring::npos ||
                   name.find(L"..") != std::wstring::npos ||
                   std::any_of(name.begin(), name.end(), is_control);
  if (bad)
    return e_file_name::bad_character;
  if (s_platform::to_utf8(name + extension).size() > max_name_bytes)
    return e_file_name::too_long;
  return e_file_name::ok;
}

} // namespace s_core::s_dlgpack
