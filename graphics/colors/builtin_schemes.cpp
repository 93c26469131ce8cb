#include "graphics/colors/builtin_schemes.h"

#include <cstddef>
#include <iterator>
#include <string_view>

#include "shared/color_schemes.h"

namespace s_core::s_colors {
namespace {

// A colour of a scheme (alpha 255 unless its name says otherwise). No default:
// a block that leaves a colour out does not compile.
struct s_rgb {
  constexpr s_rgb(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
  uint8_t r, g, b;
};

// The echo ramp's stops: the same positions and groups in every scheme, a
// colour each in every scheme's block.
struct s_stop_place {
  float pos_a, pos_b;
  int group;
};
constexpr s_stop_place stop_places[] = {
    {0.0f, 0.0f, 1},   {0.01f, 0.01f, 1}, {0.01f, 0.01f, 1}, {0.38f, 0.38f, 1}, {0.39f, 0.39f, 2},
    {0.59f, 0.55f, 2}, {0.6f, 0.65f, 3},  {0.79f, 0.75f, 3}, {0.8f, 0.8f, 4},   {1.0f, 1.0f, 4},
};
constexpr size_t stop_count = std::size(stop_places);

// One scheme whole: its name, its ramp and its named colours.
struct s_scheme_block {
  const char* name;
  s_rgb ramp[stop_count];
  s_rgb bkg;
  s_rgb line;
  s_rgb graph_1;
  s_rgb conture_graph_1;
  s_rgb graph_2;
  s_rgb graph_3;
  s_rgb conture_text;
  s_rgb text;
  s_rgb text_alarm;
  s_rgb conture_text_alarm;
  s_rgb alarm_background;
};

// The texts drawn over an echogram (its caption and depth in "text" with a
// "conture_text" outline, the scale labels in "graph_1" with a
// "conture_graph_1" one, the alarm banner's in "text_alarm" with a
// "conture_text_alarm" one on "alarm_background") stand out from the
// scheme's "bkg" and its weakest echoes, by their fill or their outline, by
// at least 4.5 : 1 by day and dusk and 3 : 1 in the night scheme, which
// stays as dim as that allows.
constexpr s_scheme_block scheme_blocks[] = {
    {.name = "white_theme",
     .ramp = {{255, 255, 255},
              {255, 255, 255},
              {151, 203, 255},
              {28, 103, 196},
              {0, 130, 0},
              {0, 230, 0},
              {255, 255, 50},
              {206, 154, 0},
              {255, 0, 0},
              {150, 0, 0}},
     .bkg = {255, 255, 255},
     .line = {0, 0, 0},
     .graph_1 = {0, 0, 0},
     .conture_graph_1 = {255, 255, 255},
     .graph_2 = {255, 0, 255},
     .graph_3 = {128, 0, 0},
     .conture_text = {0, 0, 0},
     .text = {255, 255, 255},
     .text_alarm = {0, 0, 0},
     .conture_text_alarm = {255, 255, 255},
     .alarm_background = {255, 0, 0}},
    {.name = "blue_theme",
     .ramp = {{16, 16, 79},
              {16, 16, 79},
              {100, 216, 255},
              {0, 30, 210},
              {0, 130, 0},
              {0, 230, 0},
              {255, 255, 50},
              {206, 154, 0},
              {255, 0, 0},
              {150, 0, 0}},
     .bkg = {16, 16, 79},
     .line = {255, 255, 255},
     .graph_1 = {255, 255, 255},
     .conture_graph_1 = {50, 50, 50},
     .graph_2 = {255, 0, 255},
     .graph_3 = {128, 0, 0},
     .conture_text = {255, 255, 255},
     .text = {16, 16, 79},
     .text_alarm = {0, 0, 0},
     .conture_text_alarm = {255, 255, 255},
     .alarm_background = {255, 0, 0}},
    {.name = "blue_dusk_theme",
     .ramp = {{8, 8, 39},
              {8, 8, 39},
              {50, 108, 127},
              {0, 15, 105},
              {0, 65, 0},
              {0, 115, 0},
              {127, 127, 25},
              {103, 77, 0},
              {127, 0, 0},
              {75, 0, 0}},
     .bkg = {8, 8, 39},
     .line = {127, 127, 127},
     .graph_1 = {127, 127, 127},
     .conture_graph_1 = {235, 235, 235},
     .graph_2 = {127, 0, 127},
     .graph_3 = {64, 0, 0},
     .conture_text = {8, 8, 39},
     .text = {235, 235, 235},
     .text_alarm = {0, 0, 0},
     .conture_text_alarm = {200, 200, 200},
     .alarm_background = {127, 0, 0}},
    {.name = "black_theme",
     .ramp = {{0, 0, 0},
              {0, 0, 0},
              {0, 30, 210},
              {100, 216, 255},
              {0, 230, 0},
              {0, 130, 0},
              {255, 255, 50},
              {206, 154, 0},
              {255, 0, 0},
              {150, 0, 0}},
     .bkg = {0, 0, 0},
     .line = {255, 255, 255},
     .graph_1 = {255, 255, 255},
     .conture_graph_1 = {50, 50, 50},
     .graph_2 = {255, 0, 255},
     .graph_3 = {128, 0, 0},
     .conture_text = {255, 255, 255},
     .text = {0, 0, 0},
     .text_alarm = {0, 0, 0},
     .conture_text_alarm = {255, 255, 255},
     .alarm_background = {255, 0, 0}},
    {.name = "black_night_theme",
     .ramp = {{0, 0, 0},
              {0, 0, 0},
              {0, 9, 63},
              {0, 64, 76},
              {0, 69, 0},
              {0, 39, 0},
              {76, 76, 15},
              {61, 46, 0},
              {76, 0, 0},
              {45, 0, 0}},
     .bkg = {0, 0, 0},
     .line = {76, 76, 76},
     .graph_1 = {76, 76, 76},
     .conture_graph_1 = {140, 140, 140},
     .graph_2 = {76, 0, 76},
     .graph_3 = {38, 0, 0},
     .conture_text = {0, 0, 0},
     .text = {140, 140, 140},
     .text_alarm = {0, 0, 0},
     .conture_text_alarm = {140, 140, 140},
     .alarm_background = {76, 0, 0}},
};

struct s_named_color {
  const wchar_t* name;
  s_rgb s_scheme_block::*color;
  uint8_t alpha;
};
constexpr s_named_color named_colors[] = {
    {L"bkg", &s_scheme_block::bkg, 255},
    {L"line", &s_scheme_block::line, 255},
    {L"graph_1", &s_scheme_block::graph_1, 255},
    {L"conture_graph_1", &s_scheme_block::conture_graph_1, 255},
    {L"graph_2", &s_scheme_block::graph_2, 255},
    {L"graph_3", &s_scheme_block::graph_3, 255},
    {L"conture_text", &s_scheme_block::conture_text, 255},
    {L"text", &s_scheme_block::text, 255},
    {L"text_alarm", &s_scheme_block::text_alarm, 255},
    {L"conture_text_alarm", &s_scheme_block::conture_text_alarm, 255},
    {L"alarm_background", &s_scheme_block::alarm_background, 200},
};

// The blocks stand in the order of the schemes' list, which the colour table
// adds them in.
constexpr bool blocks_match_the_schemes() {
  if (std::size(scheme_blocks) != color_scheme_count)
    return false;
  for (size_t s = 0; s < color_scheme_count; ++s)
    if (std::string_view(scheme_blocks[s].name) != color_schemes[s].name)
      return false;
  return true;
}
static_assert(blocks_match_the_schemes(), "one colour block for each scheme of color_schemes, in its order");

} // namespace

void add_builtin_schemes(i_dyn_color_tbl* table) {
  for (const s_scheme_block& scheme : scheme_blocks) {
    table->add_scheme(scheme.name);
    table->select_scheme(scheme.name);
    for (size_t i = 0; i < stop_count; ++i) {
      const s_rgb& c = scheme.ramp[i];
      const s_stop_place& p = stop_places[i];
      table->add_stop(c.r, c.g, c.b, 255, p.pos_a, p.pos_b, p.group);
    }
    for (const s_named_color& named : named_colors) {
      const s_rgb& c = scheme.*named.color;
      table->set_named_color(named.name, c.r, c.g, c.b, named.alpha);
    }
  }
}

} // namespace s_core::s_colors
