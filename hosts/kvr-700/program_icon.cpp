/*
 * Draws the program's icon in code at a square size and bundles a 32 px and a 16 px copy for the
 * window.
 */
#include "hosts/kvr-700/program_icon.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>

namespace s_core::s_kvr700 {
namespace {

wxIcon icon_of_size(int size) {
  wxBitmap bitmap(size, size);
  {
    // The DC sits in its own block so that it lets go of the bitmap before CopyFromBitmap reads
    // it.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(12, 28, 64)));
    dc.Clear();
    dc.SetPen(*wxTRANSPARENT_PEN);
    // The echo fan from the hull, then the floor it finds.
    dc.SetBrush(wxBrush(wxColour(40, 150, 220)));
    // For size 32: the ellipse box is (-16, -24, 64, 48), centred at (16, 0), and the arc from 245
    // to 295 degrees is a 50-degree wedge pointing straight down.
    dc.DrawEllipticArc(-size / 2, -size * 3 / 4, size * 2, size * 3 / 2, 245, 295);
    dc.SetBrush(wxBrush(wxColour(230, 120, 30)));
    // The floor is the bottom quarter; for 32 px it is rows 24 to 31.
    dc.DrawRectangle(0, size * 3 / 4, size, size / 4);
  }
  wxIcon icon;
  icon.CopyFromBitmap(bitmap);
  return icon;
}

} // namespace

wxIconBundle program_icons() {
  wxIconBundle icons;
  icons.AddIcon(icon_of_size(32));
  icons.AddIcon(icon_of_size(16));
  return icons;
}

} // namespace s_core::s_kvr700
