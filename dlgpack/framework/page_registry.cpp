#include "dlgpack/framework/page_registry.h"

#include <array>

namespace s_core::s_dlgpack {
namespace {

// Made on first use: registrations run during static initialisation, in no
// fixed order across sources.
std::array<t_page_factory, settings_tab_count>& factories() {
  static std::array<t_page_factory, settings_tab_count> table{};
  return table;
}

} // namespace

bool s_page_registry::add(e_settings_tab tab, t_page_factory factory) {
  if (tab < 0 || tab >= settings_tab_count || !factory || factories()[size_t(tab)])
    return false;
  factories()[size_t(tab)] = factory;
  return true;
}

t_page_factory s_page_registry::at(int tab) {
  return tab >= 0 && tab < settings_tab_count ? factories()[size_t(tab)] : nullptr;
}

} // namespace s_core::s_dlgpack
