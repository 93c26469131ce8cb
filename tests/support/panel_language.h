#pragma once
#include <map>
#include <string>

#include "shared/i_lang_controller.h"

namespace s_core::s_test {

// A language holding the English texts the frequency panels ask for; a
// test may change or add texts. A key it lacks gives "Not finded", as a
// pack does.
class s_panel_language final : public s_resources::i_language {
public:
  std::map<std::string, std::wstring> texts{
      {"m", L"m"},
      {"pl", L"PL"},
      {"bt", L"BT"},
      {"ts_down", L"TS"},
      {"ts_up", L"TS Up"},
      {"loc_alarm_depth_more", L"Depth > %d m"},
      {"loc_alarm_depth_less", L"Depth < %d m"},
      {"loc_alarm_depth_up", L"Upper %d m"},
      {"loc_alarm_depth_down", L"Lower %d m"},
      {"loc_alarm_depth_danger", L"Danger depth"},
      {"loc_btn_tooltip_pos", L"Pos.: %s\n"},
      {"loc_btn_tooltip_depth", L"Depth: %s m\n"},
      {"loc_btn_tooltip_cursor", L"%s m\n"},
  };

  const wchar_t* get_text(const char* key) override {
    const auto it = texts.find(key);
    return it == texts.end() ? L"Not finded" : it->second.c_str();
  }
};

} // namespace s_core::s_test
