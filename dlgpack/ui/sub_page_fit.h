#pragma once

class wxWindow;

namespace s_core::s_dlgpack {

// Sub-pages are placed by their page's logic (move_window, resize_window),
// not by a sizer, in an area of the page: a placeholder panel or a tab
// control. Their widths are the page's, fractions of the panel's width;
// their heights follow what they hold. Once the page's texts are in, every
// area of `page` is fitted to its sub-pages: each of them as tall as the
// tallest of them needs (shown or not, so that another transceiver's
// channels are cut by nothing), and the area at least as large as their
// bounding box, with their left margin kept to the right and below. The
// caller lays the page out again afterwards.
void fit_sub_pages(wxWindow* page);

} // namespace s_core::s_dlgpack
