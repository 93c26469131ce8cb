#pragma once
#include <string>
#include <vector>

// The program folder, file names, folder listings, and the titles of the
// language packs and theme modules that the Basic page offers.
namespace s_core::s_rigtune {

// The running program's folder, without a trailing separator.
std::wstring get_program_folder();
// The part of a path after its last '\' or, when there is none, its last
// '/'; `name` is left as it was when neither occurs.
void get_file_name(const std::wstring& path, std::wstring& name);
// Folder + name of every regular file in `folder` whose name ends with
// `extension`, in the order the folder lists them (`files` is cleared
// first).
void list_files(std::vector<std::wstring>& files, const std::wstring& folder, const std::wstring& extension);

// A kind of module listed by its title.
struct s_module_kind {
  const wchar_t* folder;    // below the program folder
  const wchar_t* extension; // with its dot
  const char* title_function;
  const char* factory_function;
  const wchar_t* failure; // the log line of a module left out: its path and the error number
};
extern const s_module_kind language_modules;
extern const s_module_kind theme_modules;

struct s_module_title {
  std::wstring title;
  std::wstring path; // as the configuration names it: "language/english.lng"
};

// Loads every module of the kind in turn, only to read its title (the
// factory is looked up, never called), in the order the folder lists them.
// A module that does not load, lies outside its folder or lacks either
// function is logged and left out.
std::vector<s_module_title> read_module_titles(const std::wstring& program_folder, const s_module_kind& kind);

} // namespace s_core::s_rigtune
