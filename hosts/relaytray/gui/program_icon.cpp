/*
 * Draws the program icon at any size into an image with a transparent background, then turns it
 * into a bitmap and into a bundle of icon sizes. Every coordinate is a fraction of size, so each
 * size gets the same picture.
 */
#include "hosts/relaytray/gui/program_icon.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/pen.h>

namespace s_core::s_relaytray {

wxBitmap program_bitmap(int size) {
  wxImage image(size, size);
  image.InitAlpha();
  // Zero alpha makes every pixel transparent before drawing, so the tile's rounded corners stay
  // clear.
  std::fill_n(image.GetAlpha(), size * size, 0);
  {
    // The context is destroyed at the end of this block, which writes the drawing into image
    // before the bitmap is made from it.
    const std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    const double s = size;
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(wxBrush(wxColour(0x1d, 0x4e, 0x89)));
    // The half-pixel inset and s - 1 keep the antialiased edge inside the image.
    gc->DrawRoundedRectangle(0.5, 0.5, s - 1, s - 1, s * 0.18);
    // The station: a dot at the lower left, its waves going up and right.
    gc->SetBrush(wxBrush(wxColour(0xff, 0xa5, 0x2e)));
    gc->DrawEllipse(s * 0.16, s * 0.66, s * 0.18, s * 0.18);
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    // The stroke grows with the size but is never thinner than 1 pixel: 16 gives 1, 48 gives 4.
    gc->SetPen(wxPen(*wxWHITE, std::max(1, size / 12)));
    for (double r : {0.30, 0.50, 0.70}) {
      wxGraphicsPath arc = gc->CreatePath();
      // Each arc is a quarter circle around the dot's centre (0.25, 0.75 of size), running from
      // straight up to the right.
      arc.AddArc(s * 0.25, s * 0.75, s * r, -M_PI / 2, 0, true);
      gc->StrokePath(arc);
    }
  }
  return wxBitmap(image);
}

wxIconBundle program_icons() {
  wxIconBundle icons;
  for (int size : {16, 32, 48}) {
    wxIcon icon;
    icon.CopyFromBitmap(program_bitmap(size));
    icons.AddIcon(icon);
  }
  return icons;
}

} // namespace s_core::s_relaytray
