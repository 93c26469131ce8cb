/*
 * Reads a font description in XML through s_xml_document into an i_font. The root's metrics come
 * first, then one glyph per child element, then a made-up newline and space. A single s_font_glyph
 * is reused across the children, so each child keeps from the one before any attribute it lacks.
 * Failures after parsing are logged through refuse with the font's name.
 */
#include "themes/fonts/font_description.h"

#include <algorithm>
#include <string>
#include <vector>

#include "shared/s_logger.h"
#include "themes/fonts/xml_reader.h"

namespace s_core::s_resources {
namespace {
using namespace s_logger;
using s_graph::s_font_glyph;

constexpr int newline = 10;
constexpr int space = 32;

// "l, t, r, b": only digits, '.', '-' and ',' count. Anything but four
// numbers leaves the glyph's atlas cell as it was.
void read_rect(const std::string& text, s_font_glyph& glyph) {
  // Starts with one empty field, so "a,b,c,d" splits into four. For example, "10, 20, 30, 45"
  // gives the atlas cell at 10,20 with a size of 20 by 25.
  std::vector<std::string> numbers(1);
  for (const char c : text)
    if (c == ',')
      numbers.emplace_back();
    else if ((c >= '0' && c <= '9') || c == '.' || c == '-')
      numbers.back() += c;
  // Three or five fields leave the glyph's cell and size from the child before.
  if (numbers.size() != 4)
    return;
  float v[4];
  for (size_t i = 0; i < 4; ++i)
    v[i] = xml_number(numbers[i]);
  glyph.atlas_x = v[0];
  glyph.atlas_y = v[1];
  glyph.atlas_width = glyph.width = v[2] - v[0];
  glyph.atlas_height = glyph.height = v[3] - v[1];
}

void read_glyph(const s_xml_element& element, s_font_glyph& glyph) {
  element.attribute("code", glyph.code);
  read_rect(element.attribute("r"), glyph);
  element.attribute("w", glyph.advance);
  element.attribute("_o", glyph.before);
  element.attribute("o_", glyph.after);
}

bool refuse(s_graph::i_font* font, const wchar_t* why) {
  log_f(L"Font description of '%S' not read: %s", L"", 0, WARNING, font->name(), why);
  return false;
}

} // namespace

bool read_font_description(s_graph::i_font* font, const char* data, int length) {
  if (!font)
    return false;
  s_xml_document document;
  if (!document.parse(data, length, {}))
    return data && length > 0 ? refuse(font, L"not a readable text of at most 1 MiB and 64 levels") : false;
  const s_xml_element* root = document.first_element();
  if (!root || root->name() != "font")
    return refuse(font, L"no element 'font'");
  int count = 0;
  // A missing count or a count of 0 stops here; the count is not used after this check.
  if (!root->attribute("cnt", count) || count == 0)
    return refuse(font, L"no character count");

  // Metrics missing from the root stay 0, because attribute leaves its output alone when the name
  // is absent.
  float ascent = 0, descent = 0, leading = 0;
  root->attribute("ascent", ascent);
  root->attribute("descent", descent);
  root->attribute("leading", leading);
  font->set_ascent(ascent);
  font->set_descent(descent);
  font->set_leading(leading);

  s_font_glyph glyph;
  float widest = 0;
  for (const s_xml_element* child = root->first_child(); child; child = child->next_sibling()) {
    read_glyph(*child, glyph);
    font->add_glyph(&glyph);
    widest = std::max(widest, glyph.advance);
  }
  // Both take the drawn size of the last character.
  s_font_glyph line_end;
  line_end.code = newline;
  line_end.width = glyph.width;
  line_end.height = glyph.height;
  font->add_glyph(&line_end);
  s_font_glyph blank = line_end;
  blank.code = space;
  // For example, a widest advance of 14 gives the space an advance of 7.
  blank.advance = widest / 2;
  font->add_glyph(&blank);
  return true;
}

} // namespace s_core::s_resources
