/*
 * Implements the echo colour table behind i_dyn_color_tbl. Schemes are kept by name in two maps,
 * one for gradient stops and one for named colours, and every stop, colour or lookup call acts on
 * the scheme named by m_current, doing nothing while that name has no scheme. set_range builds the
 * fixed 1-dB table and then the level table through rebuild with the remembered step; rebuild on
 * its own builds only once a range exists. color_at turns a level into a position from 0 to 1 for
 * the gradient, while index_at and index2_at read the two tables by amplitude.
 */
#include "graphics/colors/s_dyn_color_table.h"

#include <new>

#include "graphics/colors/builtin_schemes.h"
#include "graphics/colors/level_table.h"
#include "shared/s_logger.h"

namespace s_core::s_colors {
using namespace s_logger;

// A failed allocation returns null instead of throwing, and built-in schemes are added only to a
// table that exists, leaving the last of them selected.
i_dyn_color_tbl* create_dyn_color_tbl() {
  auto* table = new (std::nothrow) s_dyn_color_table();
  if (table)
    add_builtin_schemes(table);
  return table;
}

s_dyn_color_table::s_gradient* s_dyn_color_table::current_gradient() {
  const auto it = m_schemes.find(m_current);
  return it == m_schemes.end() ? nullptr : &it->second;
}

s_dyn_color_table::s_named_colors* s_dyn_color_table::current_names() {
  const auto it = m_named.find(m_current);
  return it == m_named.end() ? nullptr : &it->second;
}

// A name already present is ignored, so its stops and named colours are kept. Both maps get the
// name together, so current_gradient and current_names find the same schemes.
void s_dyn_color_table::add_scheme(const char* name) {
  if (!name || m_schemes.count(name))
    return;
  m_schemes.emplace(name, s_gradient());
  m_named.emplace(name, s_named_colors());
}

// An unknown name leaves the current scheme as it was.
bool s_dyn_color_table::select_scheme(const char* name) {
  if (!name || !m_schemes.count(name))
    return false;
  m_current = name;
  return true;
}

void s_dyn_color_table::add_stop(uint8_t r, uint8_t g, uint8_t b, uint8_t a, float pos_a, float pos_b,
                                 int group) {
  if (s_gradient* gradient = current_gradient())
    gradient->add({{r, g, b, a}, pos_a, pos_b, group});
}

void s_dyn_color_table::set_named_color(const wchar_t* name, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  if (s_named_colors* names = current_names(); names && name)
    (*names)[name] = {r, g, b, a};
}

void s_dyn_color_table::clear_stops() {
  if (s_gradient* gradient = current_gradient())
    gradient->clear();
}

// Example: with 10 levels, level 9 gives p = 1 and level 3 gives p = 3/9, about 0.33. When
// gradient_color finds no stop, out keeps its value.
void s_dyn_color_table::color_at(tpl_s_color<uint8_t>* out, int level) {
  const s_gradient* gradient = current_gradient();
  if (!gradient || !out)
    return;
  // Fewer than two levels have no span to divide: everything is position 0.
  const float p = m_levels > 1 ? float(level) / float(m_levels - 1) : 0.0f;
  gradient_color(gradient->stops(), p, m_offset, m_gradient_mode, out);
}

void s_dyn_color_table::named_color(const wchar_t* name, tpl_s_color<uint8_t>* out) {
  const s_named_colors* names = current_names();
  if (!names || !name || !out)
    return;
  if (const auto it = names->find(name); it != names->end())
    *out = it->second;
}

// Amplitudes past the table take its last entry, the top level. An empty table, before any range
// is set, gives 0.
int s_dyn_color_table::index_at(unsigned amplitude) {
  if (m_levels_table.empty())
    return 0;
  return amplitude < m_levels_table.size() ? m_levels_table[amplitude] : m_levels_table.back();
}

// The 1-dB table is read only for amplitudes inside both tables; anything else gives 0.
int s_dyn_color_table::index2_at(unsigned amplitude) {
  return amplitude < m_levels_table.size() && amplitude < m_db_table.size() ? m_db_table[amplitude] : 0;
}

// A range that fails level_table_size changes nothing. Example: 60 dB gives 10^3 = 1000 amplitudes
// for both tables.
void s_dyn_color_table::set_range(double range_db) {
  const size_t size = level_table_size(range_db);
  if (size == 0) {
    log_f(L"Colour table range not set: '%f' dB must give 2 to %d amplitudes", L"", 0, WARNING, range_db,
          int(level_table_max));
    return;
  }
  m_range = range_db;
  build_level_table(m_db_table, size, 1.0);
  rebuild(m_step);
}

// A rejected step keeps the previous step and tables. m_levels and m_distinct_levels change only
// together with the table they describe.
void s_dyn_color_table::rebuild(double step_db) {
  if (!level_step_ok(step_db)) {
    log_f(L"Colour levels not rebuilt: step '%f' dB must be positive and give at most %d levels", L"", 0,
          WARNING, step_db, int(level_table_max));
    return;
  }
  m_step = step_db;
  const size_t size = level_table_size(m_range);
  if (size == 0)
    return; // no range yet: set_range builds with this step
  m_levels = build_level_table(m_levels_table, size, step_db);
  m_distinct_levels = count_distinct_levels(m_levels_table);
}

} // namespace s_core::s_colors
