#include "graphics/colors/builtin_schemes.h"

#include <cstddef>

#include "shared/color_schemes.h"

namespace s_core::s_colors {
namespace {

// Every colour below has one column per scheme, in the order of the schemes.
constexpr size_t scheme_count = color_scheme_count;

struct s_rgb {
  uint8_t r, g, b;
};

// One stop in every scheme: its colour per scheme (alpha 255), then the
// positions and the group they share.
struct s_stop_row {
  s_rgb color[scheme_count];
  float pos_a, pos_b;
  int group;
};

constexpr s_stop_row stop_rows[] = {
    {{{255, 255, 255}, {16, 16, 79}, {8, 8, 39}, {0, 0, 0}, {0, 0, 0}}, 0.0f, 0.0f, 1},
    {{{255, 255, 255}, {16, 16, 79}, {8, 8, 39}, {0, 0, 0}, {0, 0, 0}}, 0.01f, 0.01f, 1},
    {{{151, 203, 255}, {100, 216, 255}, {50, 108, 127}, {0, 30, 210}, {0, 9, 63}}, 0.01f, 0.01f, 1},
    {{{28, 103, 196}, {0, 30, 210}, {0, 15, 105}, {100, 216, 255}, {0, 64, 76}}, 0.38f, 0.38f, 1},
    {{{0, 130, 0}, {0, 130, 0}, {0, 65, 0}, {0, 230, 0}, {0, 69, 0}}, 0.39f, 0.39f, 2},
    {{{0, 230, 0}, {0, 230, 0}, {0, 115, 0}, {0, 130, 0}, {0, 39, 0}}, 0.59f, 0.55f, 2},
    {{{255, 255, 50}, {255, 255, 50}, {127, 127, 25}, {255, 255, 50}, {76, 76, 15}}, 0.6f, 0.65f, 3},
    {{{206, 154, 0}, {206, 154, 0}, {103, 77, 0}, {206, 154, 0}, {61, 46, 0}}, 0.79f, 0.75f, 3},
    {{{255, 0, 0}, {255, 0, 0}, {127, 0, 0}, {255, 0, 0}, {76, 0, 0}}, 0.8f, 0.8f, 4},
    {{{150, 0, 0}, {150, 0, 0}, {75, 0, 0}, {150, 0, 0}, {45, 0, 0}}, 1.0f, 1.0f, 4},
};

struct s_named_row {
  const wchar_t* name;
  s_rgb color[scheme_count];
  uint8_t alpha;
};

// The texts drawn over an echogram (its caption and depth in "text" with a
// "conture_text" outline, the scale labels in "graph_1" with a
// "conture_graph_1" one, the alarm banner's in "text_alarm" with a
// "conture_text_alarm" one on "alarm_background") stand out from the
// scheme's "bkg" and its weakest echoes, by their fill or their outline, by
// at least 4.5 : 1 by day and dusk and 3 : 1 in the night scheme, which
// stays as dim as that allows.
constexpr s_named_row named_rows[] = {
    {L"bkg", {{255, 255, 255}, {16, 16, 79}, {8, 8, 39}, {0, 0, 0}, {0, 0, 0}}, 255},
    {L"line", {{0, 0, 0}, {255, 255, 255}, {127, 127, 127}, {255, 255, 255}, {76, 76, 76}}, 255},
    {L"graph_1", {{0, 0, 0}, {255, 255, 255}, {127, 127, 127}, {255, 255, 255}, {76, 76, 76}}, 255},
    {L"conture_graph_1",
     {{255, 255, 255}, {50, 50, 50}, {235, 235, 235}, {50, 50, 50}, {140, 140, 140}},
     255},
    {L"graph_2", {{255, 0, 255}, {255, 0, 255}, {127, 0, 127}, {255, 0, 255}, {76, 0, 76}}, 255},
    {L"graph_3", {{128, 0, 0}, {128, 0, 0}, {64, 0, 0}, {128, 0, 0}, {38, 0, 0}}, 255},
    {L"conture_text", {{0, 0, 0}, {255, 255, 255}, {8, 8, 39}, {255, 255, 255}, {0, 0, 0}}, 255},
    {L"text", {{255, 255, 255}, {16, 16, 79}, {235, 235, 235}, {0, 0, 0}, {140, 140, 140}}, 255},
    {L"text_alarm", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 255},
    {L"conture_text_alarm",
     {{255, 255, 255}, {255, 255, 255}, {200, 200, 200}, {255, 255, 255}, {140, 140, 140}},
     255},
    {L"alarm_background", {{255, 0, 0}, {255, 0, 0}, {127, 0, 0}, {255, 0, 0}, {76, 0, 0}}, 200},
};

} // namespace

void add_builtin_schemes(i_dyn_color_tbl* table) {
  for (size_t s = 0; s < scheme_count; ++s) {
    table->add_scheme(color_schemes[s].name);
    table->select_scheme(color_schemes[s].name);
    for (const auto& row : stop_rows)
      table->add_stop(row.color[s].r, row.color[s].g, row.color[s].b, 255, row.pos_a, row.pos_b, row.group);
    for (const auto& row : named_rows)
      table->set_named_color(row.name, row.color[s].r, row.color[s].g, row.color[s].b, row.alpha);
  }
}

} // namespace s_core::s_colors
