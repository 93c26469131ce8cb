#pragma once
#include <regex>
#include <string>
#include <vector>

// The five font descriptions the carbon theme must hold: glyph counts,
// metrics and character codes, for the theme's own tests and the theme
// manager's, which reads them into fonts.
namespace s_core::s_test {

struct s_expected_font {
  const wchar_t* name;
  int glyphs;
  int ascent;
  int descent;
  int leading;
  const char* codes;
};

// clang-format off
inline const s_expected_font expected_fonts[] = {
    {L"sys_font", 315, 16, 4, 0,
     "33-127, 176, 191-197, 204-207, 209-214, 217-221, 223-246, 248-271, 273-275, 277-293, 295-304, 310-311, "
     "325-326, 336-357, 360-369, 372-383, 399, 472, 474, 508-511, 1040-1103"},
    {L"sns_font_14", 159, 13, 2, 1, "33-126, 176, 1040-1103"},
    {L"sns_font_18", 150, 22, 3, 1, "33-34, 36-63, 65-90, 94-122, 176, 1040-1103"},
    {L"sns_font_36", 68, 34, 4, 1,
     "44-46, 48-57, 66, 68-69, 72, 76-78, 80, 83-85, 87, 90, 98, 100, 104, 107-112, 116-117, 119, 122, 176, "
     "1042-1044, 1047, 1051-1053, 1055, 1058-1059, 1061, 1069, 1074, 1076-1077, 1079-1080, 1082-1085, "
     "1087-1088, 1090-1091, 1093-1094, 1101"},
    {L"sns_font_72", 12, 70, 0, 3, "45, 46, 48-57"},
};
// clang-format on

// "33-35, 40" as 33, 34, 35, 40.
inline std::vector<int> code_list(const std::string& text) {
  std::vector<int> codes;
  const std::regex range(R"((\d+)(?:-(\d+))?)");
  for (std::sregex_iterator it(text.begin(), text.end(), range), end; it != end; ++it) {
    const int first = std::stoi((*it)[1]);
    const int last = (*it)[2].matched ? std::stoi((*it)[2]) : first;
    for (int c = first; c <= last; ++c)
      codes.push_back(c);
  }
  return codes;
}

} // namespace s_core::s_test
