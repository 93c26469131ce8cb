/*
 * Walks every window below a page with an explicit stack. For each window that holds sub-pages
 * (direct child panels outside any sizer and not top-level), it stretches them to one height and
 * raises the window's minimum size to cover them. The page itself is never fitted, only windows
 * inside it. A window is fitted as soon as it is popped, before its children, so an outer area is
 * fitted before the areas nested in it.
 */
#include "dlgpack/ui/sub_page_fit.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace s_core::s_dlgpack {
namespace {

// The child panels of `area` that no sizer places: its sub-pages.
std::vector<wxWindow*> sub_pages_of(wxWindow* area) {
  // Only direct children are tested; a panel placed by a sizer is the sizer's business and is not
  // a sub-page.
  std::vector<wxWindow*> found;
  for (wxWindow* child : area->GetChildren())
    if (dynamic_cast<wxPanel*>(child) && !child->GetContainingSizer() && !child->IsTopLevel())
      found.push_back(child);
  return found;
}

void fit_area(wxWindow* area, const std::vector<wxWindow*>& subs) {
  int height = 0;
  // INT_MAX lets the first sub-page's x set the margin; sub-pages at x 4 and 8 give a margin of 4.
  int margin = INT_MAX;
  for (wxWindow* sub : subs) {
    height = std::max(height, sub->GetBestSize().y);
    margin = std::min(margin, sub->GetPosition().x);
  }
  wxSize needed(0, 0);
  for (wxWindow* sub : subs) {
    // The width is kept and only the height becomes the tallest best height; Layout then places
    // the sub-page's own children at that height.
    sub->SetSize(sub->GetSize().x, height);
    sub->Layout();
    // GetRight and GetBottom are inclusive, so one is added: a sub-page at x 4 that is 100 wide
    // needs 104.
    needed.x = std::max(needed.x, sub->GetRect().GetRight() + 1);
    needed.y = std::max(needed.y, sub->GetRect().GetBottom() + 1);
  }
  margin = std::max(margin, 0);
  // With needed width 104 and margin 4 the area is at least 108 wide, unless its own best width is
  // larger already.
  area->SetMinSize(wxSize(std::max(needed.x + margin, area->GetBestSize().x), needed.y + margin));
  // The new minimum only counts in later layouts once the cached best size is dropped.
  area->InvalidateBestSize();
}

} // namespace

void fit_sub_pages(wxWindow* page) {
  std::vector<wxWindow*> inside{page};
  while (!inside.empty()) {
    wxWindow* w = inside.back();
    inside.pop_back();
    for (wxWindow* child : w->GetChildren())
      inside.push_back(child);
    if (w == page)
      continue;
    if (const std::vector<wxWindow*> subs = sub_pages_of(w); !subs.empty())
      fit_area(w, subs);
  }
}

} // namespace s_core::s_dlgpack
