/*
 * Ties a page's view pointer to its window: open sets it, then init runs; on_close runs destroy,
 * then clears it.
 */
#include "dlgpack/framework/base_dlg.h"

namespace s_core::s_dlgpack {

void CBaseDlg::open(i_dialog_view& view) {
  m_view = &view;
  init();
}

void CBaseDlg::on_close() {
  destroy();
  m_view = nullptr;
}

void CBaseDlg::destroy_page(i_dialog_view& owner) {
  if (m_view)
    owner.destroy_child(m_view);
}

bool CBaseDlg::create_from(i_dialog_view& owner, int parent_id, int template_id) {
  // Success means the owner returned a child window for this page.
  return owner.create_child(template_id, parent_id, *this) != nullptr;
}

} // namespace s_core::s_dlgpack
