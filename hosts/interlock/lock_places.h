#pragma once
#include <string>

// Where an installation's interlock lies outside its program folder.
namespace s_core::s_interlock {

// The name that stands for an installation outside its folder: 16
// hexadecimal digits made from the program folder's canonical path (FNV-1a,
// 64 bits), so that two paths to one folder give one name and two folders
// two names.
std::wstring installation_token(const std::wstring& program_folder);

// "<base>-<token>": a lock file's or a message slot's name of the
// installation's own.
std::wstring installation_name(const std::wstring& base, const std::wstring& program_folder);

// The folder for the lock files of an installation whose program folder this
// user cannot write: /run/lock, the machine's, when this user may write
// there; else the user's own runtime folder, where they exclude only within
// the user; empty when neither can be used.
std::wstring run_lock_folder();

} // namespace s_core::s_interlock
