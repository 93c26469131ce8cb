#include "panelset/echogram/s_storage_draw_texture_data.h"

#include "panelset/echogram/s_gui_fbo_draw_texture_data.h"
#include "panelset/echogram/s_gui_sw_draw_texture_data.h"
#include "shared/s_logger.h"

namespace s_core::s_gui {
using namespace s_logger;

s_storage_draw_texture_data::s_storage_draw_texture_data(const s_texture_factory& textures)
    : m_textures(textures) {}

s_storage_draw_texture_data::~s_storage_draw_texture_data() {
  for (s_gui_echo_texture_data*& holder : m_holders)
    safe_release(holder);
}

i_gui_draw_texture_data* s_storage_draw_texture_data::acquire() {
  s_gui_echo_texture_data* found = nullptr;
  for (s_gui_echo_texture_data* holder : m_holders)
    if (holder->ref_count() == 1) {
      found = holder;
      break;
    }
  if (!found) {
    found = make_holder();
    if (!found)
      return nullptr;
    m_holders.push_back(found);
  }
  found->set_pos(0, 0);
  found->add_ref();
  return found;
}

s_gui_echo_texture_data* s_storage_draw_texture_data::make_holder() {
  s_gui_echo_texture_data* holder = nullptr;
  try {
    if (m_textures.is_frame_buffer_supported())
      holder = new s_gui_fbo_draw_texture_data(m_textures);
    else
      holder = new s_gui_sw_draw_texture_data(m_textures);
  } catch (const std::exception& e) {
    log_f(L"Echogram texture not made: %S", L"", 0, ERROR, e.what());
    return nullptr;
  }
  holder->set_size(m_texture_width, s_gui_echo_texture_data::default_line_length);
  // A holder made after the width was set would otherwise keep its first
  // 1024 columns and show a narrower echogram than its neighbours.
  if (m_width_set)
    holder->set_texture_width(m_texture_width);
  return holder;
}

void s_storage_draw_texture_data::set_texture_width(int columns) {
  m_texture_width = columns;
  m_width_set = true;
  for (s_gui_echo_texture_data* holder : m_holders)
    holder->set_texture_width(columns);
}

void s_storage_draw_texture_data::clear_all() {
  for (s_gui_echo_texture_data* holder : m_holders)
    holder->clear();
}

// A holder only the pool holds is in no view (its parent may still be the
// view that let it go); one hidden itself is blank when shown again.
void s_storage_draw_texture_data::release_unused() {
  for (s_gui_echo_texture_data* holder : m_holders)
    if (holder->has_ring_texture() && (holder->ref_count() == 1 || !holder->is_visible()))
      holder->release_ring();
}

} // namespace s_core::s_gui
