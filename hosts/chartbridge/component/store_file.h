#pragma once
#include <string>

#include "hosts/chartbridge/component/s_registry_store.h"

namespace s_core::s_component {

// The user's component store: "kvr700/components" in $XDG_CONFIG_HOME when
// that is an absolute path, else in $HOME/.config, else in the account's
// home folder's .config.
std::wstring default_store_path();

enum class e_store_read { ok, missing, refused };

// Reads the store. It must be a regular file (not a link) of the user
// running the program (or of root) that nobody else may write, and hold a
// well-formed store; anything else is refused with the reason, and no
// registration of it is used.
e_store_read read_store(const std::wstring& path, s_registry_store& store, std::wstring& error);

// Replaces the store safely (a temporary file renamed over it), readable
// and writable by the user only; a missing folder is made for the user only.
bool write_store(const std::wstring& path, const s_registry_store& store, std::wstring& error);

} // namespace s_core::s_component
