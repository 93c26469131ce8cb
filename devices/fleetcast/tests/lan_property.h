// Runs a property whose cases are whole runs of stations on the LAN: fewer
// cases than RapidCheck's default (each takes tens of seconds of station
// time), and a GoogleTest expectation that fails within a case fails that
// case with its text, so RapidCheck shrinks it like any other.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

namespace fleetcast_test {

inline void check_lan_property(const std::string& id, int most_cases, const std::function<void()>& one_case) {
  rc::detail::TestParams params = rc::detail::configuration().testParams;
  params.maxSuccess = std::min(params.maxSuccess, most_cases);
  rc::detail::TestMetadata metadata;
  metadata.id = id;
  metadata.description = id;
  const bool throwing = testing::GTEST_FLAG(throw_on_failure);
  testing::GTEST_FLAG(throw_on_failure) = true;
  const auto result = rc::detail::checkTestable(one_case, metadata, params);
  testing::GTEST_FLAG(throw_on_failure) = throwing;
  if (!result.is<rc::detail::SuccessResult>()) {
    std::ostringstream text;
    rc::detail::printResultMessage(result, text);
    FAIL() << text.str();
  }
}

} // namespace fleetcast_test
