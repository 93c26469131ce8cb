#pragma once
#include <memory>

#include "themes/carbon/s_carbon_theme.h"

namespace s_core::s_test {

struct s_theme_deleter {
  void operator()(s_resources::s_carbon_theme* theme) const { theme->release(); }
};

// A theme the test made, released at the end of its scope.
using theme_ptr = std::unique_ptr<s_resources::s_carbon_theme, s_theme_deleter>;

} // namespace s_core::s_test
