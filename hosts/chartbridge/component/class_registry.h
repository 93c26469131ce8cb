#pragma once
#include <string>

#include "hosts/chartbridge/component/s_registry_store.h"
#include "shared/s_guid.h"

namespace s_core::s_component {

// A programmatic identifier as the platform allows them: letters, digits
// and '.', '_', '-', at most 39 characters, beginning with a letter.
bool valid_progid(const std::wstring& progid);

// Whether a library file may be loaded as a component: an absolute path
// with no link, "." or ".." in it (as registration records the library's
// own file), of a regular file of the user running the program (or of root)
// that nobody else may write.
bool check_library_file(const std::wstring& path, std::wstring& error);

struct s_class_location {
  s_guid clsid{};
  std::wstring library; // the file of the library that serves the class
};

// The class a ProgID names and its library, as the store has them
// ("<ProgID>\CLSID", then "CLSID\{class}\InprocServer32"). False with the
// reason; the library file is checked as above.
bool resolve_progid(const s_registry_store& store, const std::wstring& progid, s_class_location& location,
                    std::wstring& error);

} // namespace s_core::s_component
