#pragma once
#include <cstddef>
#include <string>

namespace s_core::s_dlgpack {

// A name longer than `limit` characters cut in its middle to `limit`, the
// cut marked with an ellipsis: its start and its end stay, the end (where a
// recording's name has its date and time) about three quarters of it. A name within
// the limit stays as it is.
std::wstring shortened_name(const std::wstring& name, size_t limit);

} // namespace s_core::s_dlgpack
