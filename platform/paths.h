#pragma once
#include <string>

namespace s_core::s_platform {

// Folder of the running program (from /proc/self/exe), with a trailing '/'.
std::wstring program_folder();

// Folder of the shared object that holds `address`, with a trailing '/'.
std::wstring module_folder(const void* address);

// Joins a folder and a relative path written with either separator; every
// '\' becomes '/'.
std::wstring join_path(const std::wstring& folder, const std::wstring& relative);

// Resolves a module path taken from a configuration under `base` (a folder).
// Refuses (returns false) an empty path, an absolute one (leading '/' or '\',
// or a drive letter) and any ".." component; when `required_folder` is not
// empty the path must begin with that folder ("devices", "links", ...).
bool resolve_under(const std::wstring& base, const std::wstring& relative,
                   const std::wstring& required_folder, std::wstring& out);

// The file of a plug-in module named by a configuration: a path relative to
// `program_folder`, or an absolute one inside it (as the configuration object
// builds it), that lies in the program folder's `folder` ("devices", "links").
// Anything else (another folder, "..", a path outside) is refused. Links are
// resolved alike on both sides of the check: the program folder or `folder`
// may be a symbolic link, but a link below `folder` (a folder or the file
// itself) must not lead out of it.
bool resolve_module_file(const std::wstring& program_folder, const std::wstring& path,
                         const std::wstring& folder, std::wstring& file);

// Narrow (UTF-8) form of a path for system calls.
std::string native_path(const std::wstring& path);

} // namespace s_core::s_platform
