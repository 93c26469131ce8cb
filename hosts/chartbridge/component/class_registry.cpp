/*
 * Checks that a ProgID is well formed, follows it through a component store to its class and
 * library file, and checks that file before anything loads it. resolve_progid runs the steps in
 * order: valid_progid, then the store's default value under "<ProgID>\CLSID", then the default
 * value under "CLSID\{class}\InprocServer32", then check_library_file. The first step that fails
 * fills `error` and returns false. In that case `location` is left as it was.
 */
#include "hosts/chartbridge/component/class_registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "hosts/chartbridge/component/guid_text.h"
#include "platform/paths.h"
#include "platform/utf16.h"

namespace s_core::s_component {
namespace {

bool is_letter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

} // namespace

bool valid_progid(const std::wstring& progid) {
  // The || chain stops at progid.empty(), so front() is never called on an empty string.
  if (progid.empty() || progid.size() > 39 || !is_letter(progid.front()))
    return false;
  for (wchar_t c : progid)
    if (!is_letter(c) && !(c >= L'0' && c <= L'9') && c != L'.' && c != L'_' && c != L'-')
      return false;
  return true;
}

bool check_library_file(const std::wstring& path, std::wstring& error) {
  const std::string file = s_platform::native_path(path);
  if (file.empty() || file.front() != '/') {
    error = L"The library path '" + path + L"' is not absolute";
    return false;
  }
  char real[PATH_MAX];
  // realpath removes links, "." and "..", so comparing its result with the given path refuses any
  // path that is not already in that form. For example, "/opt/lib/../x.so" resolves to "/opt/x.so"
  // and is refused.
  if (!::realpath(file.c_str(), real) || file != real) {
    error = L"The library path '" + path + L"' is not the file's own path";
    return false;
  }
  struct stat st {};
  if (::stat(real, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = L"The library '" + path + L"' is not a regular file";
    return false;
  }
  // The file must be owned by the effective user or by root, with no group or other write bit. A
  // mode of 0664 fails here even on the user's own file.
  if ((st.st_uid != ::geteuid() && st.st_uid != 0) || (st.st_mode & (S_IWGRP | S_IWOTH))) {
    error = L"The library '" + path + L"' may be written by another user";
    return false;
  }
  return true;
}

bool resolve_progid(const s_registry_store& store, const std::wstring& progid, s_class_location& location,
                    std::wstring& error) {
  if (!valid_progid(progid)) {
    error = L"'" + progid + L"' is not a programmatic identifier";
    return false;
  }
  std::wstring clsid_text;
  s_guid clsid{};
  if (!store.value(progid + L"\\CLSID", L"", clsid_text) || !parse_guid(clsid_text, clsid)) {
    error = L"'" + progid + L"' names no registered class";
    return false;
  }
  std::wstring library;
  // The class key is rebuilt from the parsed GUID, so it is always in the upper-case braced form,
  // whatever case the store's CLSID value used.
  if (!store.value(L"CLSID\\" + guid_text(clsid) + L"\\InprocServer32", L"", library)) {
    error = L"The class " + guid_text(clsid) + L" of '" + progid + L"' has no library";
    return false;
  }
  if (!check_library_file(library, error))
    return false;
  location = {clsid, library};
  return true;
}

} // namespace s_core::s_component
