// Runs a property whose cases are whole runs of stations on the LAN
// (tests/support/few_cases_property.h). A failing case is not shrunk: run
// again, a timing failure may pass and hide what it found.
#pragma once

#include <functional>
#include <string>

#include "tests/support/few_cases_property.h"

namespace fleetcast_test {

inline void check_lan_property(const std::string& id, int most_cases, const std::function<void()>& one_case) {
  s_core::s_test::check_few_cases(id, most_cases, one_case, false);
}

} // namespace fleetcast_test
