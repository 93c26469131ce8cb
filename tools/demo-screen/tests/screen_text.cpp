#include "tools/demo-screen/tests/screen_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "panelset/echogram/s_gui_depth_digit_panel.h"
#include "panelset/echogram/s_gui_snd_ch.h"
#include "shared/i_text.h"
#include "tools/picture/control_picture.h"

namespace s_core::s_test {
namespace {

constexpr int canvas_width = 1024, canvas_height = 256; // a notice of four lines
// The text is drawn white, its outline blue, on black: the red channel is
// the text's cover, a blue pixel without red its outline.
const s_colors::tpl_s_color<uint8_t> ink_colour{255, 255, 255, 255};
const s_colors::tpl_s_color<uint8_t> outline_colour{0, 0, 255, 255};

int distance(const uint8_t* a, const uint8_t* b) {
  return std::abs(int(a[0]) - int(b[0])) + std::abs(int(a[1]) - int(b[1])) + std::abs(int(a[2]) - int(b[2]));
}

} // namespace

s_text_shapes::s_text_shapes() : m_canvas(canvas_width, canvas_height) {}

s_text_shape s_text_shapes::shape_of(const s_graph::s_rgba_image& frame, const std::wstring& text,
                                     bool outlined) {
  s_text_shape shape;
  shape.text = text;
  shape.outlined = outlined;
  int left = frame.width, top = frame.height, right = -1, bottom = -1;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      if (frame.at(x, y)[0] != 0 || frame.at(x, y)[2] != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0)
    return shape;
  // A clear margin round the glyphs.
  left = std::max(0, left - 2);
  top = std::max(0, top - 2);
  right = std::min(frame.width - 1, right + 2);
  bottom = std::min(frame.height - 1, bottom + 2);
  shape.origin = {left, top};
  shape.width = right - left + 1;
  shape.height = bottom - top + 1;
  shape.cover.resize(size_t(shape.width) * size_t(shape.height));
  shape.ground.resize(shape.cover.size());
  shape.solid.resize(shape.cover.size());
  for (int y = 0; y < shape.height; ++y)
    for (int x = 0; x < shape.width; ++x) {
      const uint8_t* p = frame.at(left + x, top + y);
      const size_t i = size_t(y) * size_t(shape.width) + size_t(x);
      shape.cover[i] = p[0] / 255.0f;
      shape.ground[i] = outlined ? p[0] == 0 && p[2] == 255 : p[0] == 0;
      shape.solid[i] = outlined && p[2] == 255;
    }
  // The core: the most covered pixel with the most such pixels round it.
  float most = 0;
  for (float c : shape.cover)
    most = std::max(most, c);
  int best = -1;
  for (int y = 1; y + 1 < shape.height; ++y)
    for (int x = 1; x + 1 < shape.width; ++x) {
      if (shape.at(x, y) < most)
        continue;
      int full = 0;
      for (int r = 1; r < 6; ++r) {
        bool ring = true;
        for (int dy = -r; dy <= r && ring; ++dy)
          for (int dx = -r; dx <= r && ring; ++dx) {
            const int nx = x + dx, ny = y + dy;
            ring = nx >= 0 && ny >= 0 && nx < shape.width && ny < shape.height && shape.at(nx, ny) >= most;
          }
        if (!ring)
          break;
        full = r;
      }
      if (full > best) {
        best = full;
        shape.core = {x, y};
      }
    }
  return shape;
}

s_text_shape s_text_shapes::panel_texts(s_gui::i_gui_window* panel, int width, int height) {
  if (!m_canvas.surface() || !panel || width > canvas_width || height > canvas_height)
    return {};
  const auto drawn_in = [&](const s_colors::tpl_s_color<uint8_t>& colour) {
    panel->set_text_color(&colour, 0);
    panel->set_text_color(&colour, 1);
    panel->set_pos(0, 0);
    panel->set_size(width, height);
    return s_picture::paint_controls(m_canvas, {panel}, width, height);
  };
  const s_graph::s_rgba_image white = drawn_in(ink_colour);
  const s_graph::s_rgba_image black = drawn_in({0, 0, 0, 255});
  // The text's cover, where the two differ: as if drawn white on black.
  s_graph::s_rgba_image cover = white;
  for (size_t i = 0; i + 3 < cover.pixels.size(); i += 4) {
    const uint8_t c = uint8_t(std::max({std::abs(int(white.pixels[i]) - int(black.pixels[i])),
                                        std::abs(int(white.pixels[i + 1]) - int(black.pixels[i + 1])),
                                        std::abs(int(white.pixels[i + 2]) - int(black.pixels[i + 2]))}));
    cover.pixels[i] = cover.pixels[i + 1] = cover.pixels[i + 2] = c;
  }
  return shape_of(cover, L"", false);
}

s_text_shape s_text_shapes::depth_readout(s_graph::i_font* value_font, s_graph::i_font* unit_font,
                                          double depth, int room, float least_line) {
  if (!m_canvas.surface() || !value_font || room > canvas_width)
    return {};
  s_gui::s_gui_depth_digit_panel* panel = new s_gui::s_gui_depth_digit_panel();
  panel->set_depth_font(value_font);
  panel->set_big_font(unit_font);
  panel->set_unit(L"");
  panel->set_least_line(least_line);
  panel->set_colors(ink_colour, outline_colour);
  panel->set_size(room, int(s_gui::s_gui_depth_digit_panel::band_height));
  panel->set_depth(depth);
  const s_graph::s_rgba_image frame = s_picture::paint_controls(m_canvas, {panel});
  panel->i_ref::release(); // a control's own release() lets go of the mouse
  wchar_t text[32];
  std::swprintf(text, 32, L"%.2f", depth);
  return shape_of(frame, text, true);
}

s_text_shape s_text_shapes::caption(s_graph::i_font* font, const std::wstring& text, int room) {
  if (!m_canvas.surface() || !font || room > canvas_width)
    return {};
  // As the channel view sets its label up.
  auto* label = new s_gui::s_gui_label();
  label->set_flag(0);
  label->set_align_h(-1);
  label->set_align_v(0);
  label->set_margins(0, 0, 0, 0);
  label->set_fit(true);
  label->set_fit_min_scale(s_gui::s_gui_snd_ch::caption_min_scale);
  label->set_font(font);
  label->set_text_color(&ink_colour, 0);
  label->set_outline_color(&outline_colour, 0);
  label->set_text(text.c_str());
  label->set_size(room, s_gui::s_gui_snd_ch::caption_height);
  const s_graph::s_rgba_image frame = s_picture::paint_controls(m_canvas, {label});
  label->i_ref::release();
  return shape_of(frame, text, true);
}

std::vector<s_spot_xy> find_text(const s_picture::s_png_image& screen, const s_text_shape& shape,
                                 const s_area& area) {
  std::vector<s_spot_xy> found;
  if (shape.width == 0 || shape.width > screen.width || shape.height > screen.height)
    return found;
  constexpr int same = 48;                // one colour, antialiasing aside
  constexpr int different = 150;          // the text told from its outline
  constexpr int blend_error = 40;         // a shaded panel's ground under plain text
  constexpr int outline_blend_error = 96; // text and outline, antialiased
  const auto at = [&](int x, int y) {
    return screen.rgba.data() + (size_t(y) * size_t(screen.width) + x) * 4;
  };
  // The glyphs' fully covered pixels (ink), their outline, and for plain
  // text the ground within the text's box that no glyph touches even a
  // pixel away.
  std::vector<s_spot_xy> ink, outline, ground;
  for (int y = 1; y + 1 < shape.height; ++y)
    for (int x = 1; x + 1 < shape.width; ++x) {
      if (shape.at(x, y) >= (shape.outlined ? 1.0f : 0.6f)) {
        ink.push_back({x, y});
      } else if (shape.outlined) {
        if (shape.ground_at(x, y))
          outline.push_back({x, y});
      } else if (shape.at(x, y) == 0) {
        bool near = false;
        for (int dy = -2; dy <= 2 && !near; ++dy)
          for (int dx = -2; dx <= 2 && !near; ++dx) {
            const int nx = x + dx, ny = y + dy;
            near = nx >= 0 && ny >= 0 && nx < shape.width && ny < shape.height && shape.at(nx, ny) >= 0.6f;
          }
        if (near)
          ground.push_back({x, y});
      }
    }
  if (ink.empty() || (shape.outlined ? outline.empty() : ground.empty()))
    return found;
  const auto spread = [](const std::vector<s_spot_xy>& all) {
    std::vector<s_spot_xy> some;
    for (size_t i = 0; i < all.size(); i += std::max<size_t>(1, all.size() / 24))
      some.push_back(all[i]);
    return some;
  };
  const std::vector<s_spot_xy> ink_probes = spread(ink), outline_probes = spread(outline),
                               ground_probes = spread(ground);
  const int right = std::min(area.right, screen.width) - shape.width;
  const int bottom = std::min(area.bottom, screen.height) - shape.height;
  for (int y = std::max(area.top, 0); y <= bottom; ++y)
    for (int x = std::max(area.left, 0); x <= right; ++x) {
      const uint8_t* colour = at(x + shape.core.x, y + shape.core.y);
      const auto is_text = [&](int px, int py) { return distance(at(x + px, y + py), colour) <= same; };
      if (shape.outlined) {
        // Drawn by the same panel code at the same scale: pixel for pixel,
        // the text in one colour and its outline in another.
        const uint8_t* rim = at(x + outline[0].x, y + outline[0].y);
        if (distance(rim, colour) < different)
          continue;
        const auto is_rim = [&](const s_spot_xy& p) { return distance(at(x + p.x, y + p.y), rim) <= same; };
        bool fits = true;
        for (size_t i = 0; fits && i < ink_probes.size(); ++i)
          fits = is_text(ink_probes[i].x, ink_probes[i].y);
        for (size_t i = 0; fits && i < outline_probes.size(); ++i)
          fits = is_rim(outline_probes[i]);
        if (!fits)
          continue;
        size_t off = 0;
        for (const s_spot_xy& p : ink)
          off += !is_text(p.x, p.y);
        for (const s_spot_xy& p : outline)
          off += !is_rim(p);
        if (off * 100 > ink.size() + outline.size())
          continue;
        // Small text has few such pixels, and where the ground has the
        // text's colour a glyph's ink can lie inside a wider glyph's: every
        // pixel the text and its outline cover between them is their blend.
        size_t blended = 0, mixed = 0;
        for (int py = 0; py < shape.height; ++py)
          for (int px = 0; px < shape.width; ++px) {
            if (!shape.solid_at(px, py))
              continue;
            const float c = shape.at(px, py);
            const uint8_t* q = at(x + px, y + py);
            int error = 0;
            for (int k = 0; k < 3; ++k)
              error += std::abs(int(q[k]) - int(std::lround(c * colour[k] + (1 - c) * rim[k])));
            ++blended;
            mixed += error > outline_blend_error;
          }
        if (mixed * 50 <= blended)
          found.push_back({x, y});
        continue;
      }
      // Small text is never fully covered: each pixel the glyphs mostly
      // cover is nearer the text's colour than the ground's, and each pixel
      // close to them that they do not touch is nearer the ground's.
      const uint8_t* under = at(x + ground[0].x, y + ground[0].y);
      if (distance(under, colour) < 100)
        continue;
      const auto nearer_text = [&](const s_spot_xy& p) {
        const uint8_t* q = at(x + p.x, y + p.y);
        return distance(q, colour) < distance(q, under);
      };
      bool fits = true;
      for (size_t i = 0; fits && i < ink_probes.size(); ++i)
        fits = nearer_text(ink_probes[i]);
      for (size_t i = 0; fits && i < ground_probes.size(); ++i)
        fits = !nearer_text(ground_probes[i]);
      if (!fits)
        continue;
      // Drawn by the same code, every pixel of the text's box is the blend
      // of the two colours by the glyphs' cover.
      size_t off = 0;
      for (int py = 0; py < shape.height; ++py)
        for (int px = 0; px < shape.width; ++px) {
          const float c = shape.at(px, py);
          const uint8_t* q = at(x + px, y + py);
          int error = 0;
          for (int k = 0; k < 3; ++k)
            error += std::abs(int(q[k]) - int(std::lround(c * colour[k] + (1 - c) * under[k])));
          off += error > blend_error;
        }
      if (off * 200 <= size_t(shape.width) * size_t(shape.height))
        found.push_back({x, y});
    }
  return found;
}

std::vector<s_column_run> echo_columns(const s_picture::s_png_image& screen, int top, int bottom,
                                       int min_width) {
  std::vector<s_column_run> runs;
  top = std::clamp(top, 0, screen.height);
  bottom = std::clamp(bottom, top, screen.height);
  const auto coloured = [&](int x) {
    int hued = 0;
    for (int y = top; y < bottom; ++y) {
      const uint8_t* p = screen.rgba.data() + (size_t(y) * size_t(screen.width) + x) * 4;
      hued += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) >= 40;
    }
    // The grid's dotted lines and its depth labels leave some rows out.
    return (bottom - top) > 0 && hued * 100 >= (bottom - top) * 85;
  };
  int start = -1;
  for (int x = 0; x <= screen.width; ++x) {
    const bool in = x < screen.width && coloured(x);
    if (in && start < 0)
      start = x;
    if (!in && start >= 0) {
      if (x - start >= min_width)
        runs.push_back({start, x - start});
      start = -1;
    }
  }
  return runs;
}

} // namespace s_core::s_test
