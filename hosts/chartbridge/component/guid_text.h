#pragma once
#include <string>

#include "shared/s_guid.h"

namespace s_core::s_component {

// "{F47E4EB0-CF5C-4AB0-A0F3-938CC3328FB9}", upper-case.
std::wstring guid_text(const s_guid& guid);
// That form exactly, either case; false for anything else.
bool parse_guid(const std::wstring& text, s_guid& guid);

} // namespace s_core::s_component
