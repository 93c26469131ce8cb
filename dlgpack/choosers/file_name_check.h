#pragma once
#include <string>

namespace s_core::s_dlgpack {

// Whether a name the operator typed may become a file of a chooser's folder
// (the name, then the extension with its dot). The file must land in that
// folder whatever was typed, and be seen there: a path separator ('/', or
// '\', which the program's paths read as one), "..", a control character
// or a leading dot (a hidden file, "." among them) is refused, and
// so is a name the file system cannot take with the temporary file a save
// writes beside it (more than 244 bytes of UTF-8 with its extension). An
// empty name is the chooser's own question.
enum class e_file_name { ok, bad_character, too_long };

e_file_name check_file_name(const std::wstring& name, const std::wstring& extension);

} // namespace s_core::s_dlgpack
