#include "themes/carbon/carbon_tables.h"

namespace s_core::s_resources::s_carbon {

using enum e_tables;

// clang-format off
const std::array<s_bitmap_row, 47> bitmap_rows = {{
    {L"alpha_icon_big", 103, nullptr, bitmap},
    {L"alpha_btn_small", 139, nullptr, bitmap},
    {L"alpha_groupbox", 140, nullptr, bitmap},
    {L"alpha_tab", 146, nullptr, bitmap},
    {L"alpha_tooltip", 165, nullptr, bitmap},
    {L"icon_big_disabled", 105, L"alpha_icon_big", bitmap},
    {L"icon_big_normal", 107, L"alpha_icon_big", bitmap},
    {L"btn_small_day", 126, L"alpha_btn_small", shared},
    {L"btn_small_dusk", 129, L"alpha_btn_small", shared},
    {L"btn_small_night", 135, L"alpha_btn_small", shared},
    {L"btn_small_nightinv", 134, L"alpha_btn_small", shared},
    {L"groupbox_day", 141, L"alpha_groupbox", shared},
    {L"groupbox_dusk", 142, L"alpha_groupbox", shared},
    {L"groupbox_night", 145, L"alpha_groupbox", shared},
    {L"groupbox_nightinv", 144, L"alpha_groupbox", shared},
    {L"tooltip_day", 166, L"alpha_tooltip", bitmap},
    {L"tooltip_dusk", 162, L"alpha_tooltip", bitmap},
    {L"tooltip_night", 163, L"alpha_tooltip", bitmap},
    {L"tooltip_nightinv", 164, L"alpha_tooltip", bitmap},
    {L"tab_day", 147, L"alpha_tab", shared},
    {L"tab_dusk", 148, L"alpha_tab", shared},
    {L"tab_night", 149, L"alpha_tab", shared},
    {L"tab_nightinv", 150, L"alpha_tab", shared},
    {L"chkbx_small_day", 127, nullptr, handle},
    {L"chkbx_small_dusk", 130, nullptr, handle},
    {L"chkbx_small_night", 137, nullptr, handle},
    {L"chkbx_small_nightinv", 136, nullptr, handle},
    {L"bkg_small_day", 128, nullptr, separate},
    {L"bkg_small_dusk", 131, nullptr, separate},
    {L"bkg_small_night", 132, nullptr, separate},
    {L"bkg_small_nightinv", 133, nullptr, separate},
    {L"alpha_sys_font", 115, nullptr, bitmap},
    {L"alpha_sns_font_14", 111, nullptr, bitmap},
    {L"alpha_sns_font_18", 112, nullptr, bitmap},
    {L"alpha_sns_font_18_conture", 156, nullptr, bitmap},
    {L"alpha_sns_font_36", 113, nullptr, bitmap},
    {L"alpha_sns_font_36_conture", 155, nullptr, bitmap},
    {L"alpha_sns_font_72", 114, nullptr, bitmap},
    {L"alpha_sns_font_72_conture", 154, nullptr, bitmap},
    {L"sys_font", 110, L"alpha_sys_font", bitmap},
    {L"sns_font_14", 116, L"alpha_sns_font_14", bitmap},
    // An atlas and its outlined form are one colour picture seen through two masks.
    {L"sns_font_18", 117, L"alpha_sns_font_18", bitmap},
    {L"sns_font_18_conture", 117, L"alpha_sns_font_18_conture", bitmap},
    {L"sns_font_36", 118, L"alpha_sns_font_36", bitmap},
    {L"sns_font_36_conture", 118, L"alpha_sns_font_36_conture", bitmap},
    {L"sns_font_72", 119, L"alpha_sns_font_72", bitmap},
    {L"sns_font_72_conture", 119, L"alpha_sns_font_72_conture", bitmap},
}};

const std::array<s_font_row, 5> font_rows = {{
    {124, L"sys_font"},
    {125, L"sns_font_14"},
    {121, L"sns_font_18"},
    {122, L"sns_font_36"},
    {123, L"sns_font_72"},
}};

const std::array<const wchar_t*, 8> font_pictures = {
    L"sys_font", L"sns_font_14", L"sns_font_18", L"sns_font_18_conture",
    L"sns_font_36", L"sns_font_36_conture", L"sns_font_72", L"sns_font_72_conture"};

const std::array<s_fixed_picture, 2> fixed_pictures = {{
    {L"bmp_icon_big_disabled", L"icon_big_disabled"},
    {L"bmp_icon_big_normal", L"icon_big_normal"},
}};

const std::array<s_variant_picture, 6> variant_pictures = {{
    {L"bmp_btn_small", true, true, {L"btn_small_day", L"btn_small_dusk", L"btn_small_night", L"btn_small_nightinv"}},
    {L"bmp_bkg_small", true, true, {L"bkg_small_day", L"bkg_small_dusk", L"bkg_small_night", L"bkg_small_nightinv"}},
    {L"bmp_groupbox", true, false, {L"groupbox_day", L"groupbox_dusk", L"groupbox_night", L"groupbox_nightinv"}},
    {L"bmp_tooltip", true, false, {L"tooltip_day", L"tooltip_dusk", L"tooltip_night", L"tooltip_nightinv"}},
    {L"bmp_tab", true, false, {L"tab_day", L"tab_dusk", L"tab_night", L"tab_nightinv"}},
    {L"bmp_chkbx_small", false, true,
     {L"chkbx_small_day", L"chkbx_small_dusk", L"chkbx_small_night", L"chkbx_small_nightinv"}},
}};

const std::array<s_flag_row, 15> flag_rows = {{
    {L"bmp_btn_small", false, true},
    {L"bmp_icon_big_disabled", false, true},
    {L"bmp_icon_big_normal", false, true},
    {L"bmp_bkg_small", false, true},
    {L"bmp_groupbox", false, true},
    {L"bmp_tooltip", false, true},
    {L"bmp_tab", false, true},
    {L"sys_font", false, false},
    {L"sns_font_14", false, false},
    {L"sns_font_18", false, false},
    {L"sns_font_18_conture", false, false},
    {L"sns_font_36", false, false},
    {L"sns_font_36_conture", false, false},
    {L"sns_font_72", false, false},
    {L"sns_font_72_conture", false, false},
}};

// Day, dusk, night, night inverse.
const std::array<s_named_color, 26> named_colors = {{
    {L"panel_color", {{{158, 154, 148, 255}, {63, 62, 59, 255}, {53, 51, 49, 255}, {10, 19, 17, 255}}}},
    {L"back_color", {{{158, 154, 148, 255}, {63, 62, 59, 255}, {53, 51, 49, 255}, {10, 19, 17, 255}}}},
    {L"scale_color", {{{158, 154, 148, 255}, {63, 62, 59, 255}, {53, 51, 49, 255}, {10, 19, 17, 255}}}},
    {L"border_color", {{{158, 154, 148, 255}, {63, 62, 59, 255}, {53, 51, 49, 255}, {10, 19, 17, 255}}}},
    {L"alarm_color", {{{255, 24, 49, 255}, {255, 24, 49, 255}, {255, 24, 49, 255}, {255, 24, 49, 255}}}},
    {L"time_line_color", {{{123, 227, 0, 255}, {123, 227, 0, 255}, {123, 227, 0, 255}, {123, 227, 0, 255}}}},
    {L"trawl_line_color", {{{0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}}}},
    {L"logo_color", {{{132, 132, 132, 255}, {132, 132, 132, 255}, {132, 132, 132, 255}, {132, 132, 132, 255}}}},
    {L"not_nav_color", {{{128, 128, 128, 255}, {128, 128, 128, 255}, {128, 128, 128, 255}, {128, 128, 128, 255}}}},
    {L"gradiend_begin_color", {{{75, 94, 104, 255}, {75, 94, 104, 255}, {75, 94, 104, 255}, {75, 94, 104, 255}}}},
    {L"gradiend_end_color", {{{255, 5, 5, 255}, {255, 5, 5, 255}, {255, 5, 5, 255}, {255, 5, 5, 255}}}},
    {L"frame_color", {{{214, 194, 144, 255}, {214, 194, 144, 255}, {214, 194, 144, 255}, {214, 194, 144, 255}}}},
    {L"frame_back", {{{235, 217, 165, 255}, {235, 217, 165, 255}, {235, 217, 165, 255}, {235, 217, 165, 255}}}},
    {L"splitter_color", {{{152, 120, 112, 255}, {152, 120, 112, 255}, {152, 120, 112, 255}, {152, 120, 112, 255}}}},
    {L"catch_color_empty", {{{0, 255, 0, 255}, {0, 80, 0, 255}, {0, 60, 0, 255}, {0, 60, 0, 255}}}},
    {L"catch_color_filled", {{{255, 0, 0, 255}, {128, 0, 0, 255}, {128, 0, 0, 255}, {128, 0, 0, 255}}}},
    // The texts drawn on the panels and tabs stand out from the skins under
    // them by 4.5:1 by day and dusk, 3:1 (dim) at night: dark on the light
    // day skins, light on the darker ones.
    {L"windows_text", {{{0, 0, 0, 255}, {190, 186, 178, 255}, {160, 153, 141, 255}, {0, 150, 0, 255}}}},
    {L"windows_text_inactive", {{{30, 28, 26, 255}, {172, 167, 160, 255}, {131, 125, 116, 255}, {30, 118, 30, 255}}}},
    // A data panel's value whose source was lost: 2:1 apart from a live
    // value and 2:1 from the panel, so it is seen at once and still seen
    // (the night's live text is a little brighter to leave room for it).
    {L"lost_value_color", {{{84, 82, 78, 255}, {118, 115, 110, 255}, {102, 98, 90, 255}, {0, 88, 0, 255}}}},
    {L"windows_background", {{{160, 160, 130, 255}, {64, 64, 52, 255}, {53, 53, 43, 255}, {10, 15, 10, 255}}}},
    // A dialog's push buttons: their texts as the dialogs' own (the system
    // colours below), dark by day and light on the dark skins from dusk on.
    {L"pushbutton_text_normal", {{{0, 0, 0, 255}, {200, 196, 188, 255}, {185, 178, 166, 255}, {0, 170, 0, 255}}}},
    {L"pushbutton_text_pressed", {{{0, 255, 0, 255}, {0, 99, 0, 255}, {0, 55, 0, 255}, {0, 93, 0, 255}}}},
    {L"pushbutton_text_disabled_pressed", {{{158, 154, 148, 255}, {63, 62, 59, 255}, {53, 51, 49, 255}, {10, 19, 17, 255}}}},
    {L"pushbutton_text_disabled", {{{158, 154, 148, 255}, {63, 62, 59, 255}, {53, 51, 49, 255}, {10, 19, 17, 255}}}},
    {L"pushbutton_text_focused", {{{0, 0, 0, 255}, {200, 196, 188, 255}, {185, 178, 166, 255}, {0, 170, 0, 255}}}},
    {L"pushbutton_text_default", {{{0, 0, 0, 255}, {200, 196, 188, 255}, {185, 178, 166, 255}, {0, 170, 0, 255}}}},
}};

// The colours of the settings dialogs (the toolkit's windows): their texts
// (window, menu and button text, and the text of a selection) stand out from
// the faces and fields under them by 4.5 : 1 and more in every variant,
// light on the dark ones from dusk on; the text of a control that takes no
// input by 3 : 1, dimmer than the others so that it is seen as such.
const std::array<s_system_color, 28> system_colors = {{
    {0, {{{51, 97, 143}, {51, 97, 143}, {51, 97, 143}, {10, 19, 17}}}}, // SCROLLBAR
    {1, {{{51, 97, 143}, {51, 97, 143}, {51, 97, 143}, {10, 19, 17}}}}, // BACKGROUND
    {2, {{{145, 142, 133}, {145, 142, 133}, {145, 142, 133}, {145, 142, 133}}}}, // ACTIVECAPTION
    {3, {{{120, 115, 100}, {120, 115, 100}, {120, 115, 100}, {120, 115, 100}}}}, // INACTIVECAPTION
    {4, {{{158, 154, 148}, {63, 62, 59}, {53, 51, 49}, {10, 19, 17}}}}, // MENU
    {5, {{{160, 160, 130}, {64, 64, 52}, {53, 53, 43}, {10, 15, 10}}}}, // WINDOW
    {6, {{{15, 29, 41}, {15, 29, 41}, {15, 19, 31}, {0, 0, 0}}}}, // WINDOWFRAME
    {7, {{{0, 0, 0}, {200, 196, 188}, {185, 178, 166}, {0, 170, 0}}}}, // MENUTEXT
    {8, {{{0, 0, 0}, {200, 196, 188}, {185, 178, 166}, {0, 170, 0}}}}, // WINDOWTEXT
    {9, {{{170, 170, 170}, {170, 170, 170}, {170, 170, 170}, {170, 170, 170}}}}, // CAPTIONTEXT
    {10, {{{223, 216, 208}, {90, 90, 82}, {90, 90, 82}, {10, 19, 17}}}}, // ACTIVEBORDER
    {11, {{{158, 154, 148}, {63, 62, 59}, {53, 51, 49}, {0, 0, 0}}}}, // INACTIVEBORDER
    {12, {{{158, 154, 148}, {63, 62, 59}, {53, 51, 49}, {10, 19, 17}}}}, // APPWORKSPACE
    {13, {{{0, 70, 0}, {0, 50, 0}, {0, 40, 0}, {0, 40, 0}}}}, // HIGHLIGHT
    {14, {{{250, 250, 250}, {200, 200, 200}, {150, 150, 150}, {0, 170, 0}}}}, // HIGHLIGHTTEXT
    {15, {{{158, 154, 148}, {63, 62, 59}, {53, 51, 49}, {10, 19, 17}}}}, // BTNFACE
    {16, {{{119, 114, 106}, {48, 46, 42}, {40, 38, 35}, {0, 0, 0}}}}, // BTNSHADOW
    {17, {{{64, 60, 56}, {156, 150, 142}, {144, 138, 130}, {0, 128, 0}}}}, // GRAYTEXT
    {18, {{{0, 0, 0}, {200, 196, 188}, {185, 178, 166}, {0, 170, 0}}}}, // BTNTEXT
    {19, {{{150, 150, 150}, {150, 150, 150}, {150, 150, 150}, {150, 150, 150}}}}, // INACTIVECAPTIONTEXT
    {20, {{{204, 199, 192}, {82, 80, 77}, {68, 66, 64}, {45, 44, 42}}}}, // BTNHIGHLIGHT
    {21, {{{60, 57, 53}, {24, 23, 21}, {20, 19, 17}, {0, 0, 0}}}}, // 3DDKSHADOW
    {22, {{{204, 199, 192}, {82, 80, 77}, {68, 66, 64}, {45, 44, 42}}}}, // 3DLIGHT
    {23, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}}, // INFOTEXT
    {24, {{{255, 255, 255}, {128, 128, 108}, {0, 96, 0}, {0, 85, 0}}}}, // INFOBK
    {27, {{{40, 40, 40}, {40, 40, 40}, {40, 40, 40}, {40, 40, 40}}}}, // GRADIENTACTIVECAPTION
    {28, {{{40, 40, 40}, {40, 40, 40}, {40, 40, 40}, {40, 40, 40}}}}, // GRADIENTINACTIVECAPTION
    {30, {{{158, 154, 148}, {63, 62, 59}, {53, 51, 49}, {10, 19, 17}}}}, // MENUBAR
}};
// clang-format on

} // namespace s_core::s_resources::s_carbon
