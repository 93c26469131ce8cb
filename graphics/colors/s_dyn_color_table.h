#pragma once
#include <map>
#include <string>
#include <vector>

#include "graphics/colors/gradient.h"
#include "shared/i_dyn_color_tbl.h"

namespace s_core::s_colors {

// The echo colour table: a level table with the chosen step, a fixed 1-dB
// table, and the colour schemes by name.
class s_dyn_color_table final : public i_dyn_color_tbl {
public:
  void add_scheme(const char* name) override;
  void set_gradient_mode(int mode) override { m_gradient_mode = mode; }
  bool select_scheme(const char* name) override;
  void set_offset(float offset) override { m_offset = offset; }
  int levels() override { return m_levels; }
  int distinct_levels() override { return m_distinct_levels; }
  void add_stop(uint8_t r, uint8_t g, uint8_t b, uint8_t a, float pos_a, float pos_b, int group) override;
  void set_named_color(const wchar_t* name, uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;
  void clear_stops() override;
  void color_at(tpl_s_color<uint8_t>* out, int level) override;
  void named_color(const wchar_t* name, tpl_s_color<uint8_t>* out) override;
  int index_at(unsigned amplitude) override;
  int index2_at(unsigned amplitude) override;
  const int* table() override { return m_levels_table.data(); }
  void set_range(double range_db) override;
  double range() override { return m_range; }
  void rebuild(double step_db) override;
  int size() override { return int(m_levels_table.size()); }

private:
  using s_gradient = tpl_s_gradient_color<tpl_s_color<uint8_t>>;
  using s_named_colors = std::map<std::wstring, tpl_s_color<uint8_t>>;

  // The current scheme's parts, null when the current name has none.
  s_gradient* current_gradient();
  s_named_colors* current_names();

  std::vector<int> m_levels_table;
  std::vector<int> m_db_table; // one level per dB
  std::map<std::string, s_gradient> m_schemes;
  std::map<std::string, s_named_colors> m_named;
  std::string m_current;
  float m_offset = 0;
  int m_levels = 0;
  int m_distinct_levels = 0;
  double m_step = 1.0;
  double m_range = 0;
  int m_gradient_mode = 2;
};

} // namespace s_core::s_colors
