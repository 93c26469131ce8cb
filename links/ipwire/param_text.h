#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace s_core::s_io {

// Walks a link's parameter text, a sequence of key ":" value ";" pairs, and
// hands every complete pair to `apply` in order. Keys and values are passed
// exactly as written (no trimming, no case folding, empty ones included); a
// last pair without its ";" is ignored.
void for_each_param(const std::wstring& text,
                    const std::function<void(const std::wstring& key, const std::wstring& value)>& apply);

// Decimal text read the way the configuration always has been: leading blanks,
// an optional sign, then digits up to the first other character; no digits
// reads as 0. Values beyond 32 bits saturate instead of wrapping.
int32_t param_to_int(const std::wstring& text);

// Whether the text is wholly a decimal number param_to_int reads without
// saturating: white space around it and a sign allowed, nothing else.
bool param_is_number(const std::wstring& text);

} // namespace s_core::s_io
