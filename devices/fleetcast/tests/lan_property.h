// Runs a property whose cases are whole runs of stations on the LAN: fewer
// cases than RapidCheck's default (each takes tens of seconds of station
// time) unless RC_PARAMS asks for a number, and a GoogleTest expectation that
// fails within a case fails that case with its text. A failing case is not
// shrunk, and the failure told is the first one: RapidCheck runs a failing
// case again to show it, and a run of stations may then pass by its timing
// and hide what the first found. The failure says the seed that runs the
// same cases again.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <sstream>
#include <string>

namespace fleetcast_test {

inline void check_lan_property(const std::string& id, int most_cases, const std::function<void()>& one_case) {
  rc::detail::TestParams params = rc::detail::configuration().testParams;
  const char* asked = std::getenv("RC_PARAMS");
  if (!asked || !std::strstr(asked, "max_success"))
    params.maxSuccess = std::min(params.maxSuccess, most_cases);
  params.disableShrinking = true;
  rc::detail::TestMetadata metadata;
  metadata.id = id;
  metadata.description = id;
  std::string first_failure;
  const auto noted = [&](const std::string& why) {
    if (first_failure.empty())
      first_failure = why;
  };
  const auto recorded_case = [&] {
    try {
      one_case();
    } catch (const rc::detail::CaseResult& result) {
      if (result.type == rc::detail::CaseResult::Type::Failure)
        noted(result.description);
      throw;
    } catch (const std::exception& error) {
      noted(error.what());
      throw;
    }
  };
  const bool throwing = testing::GTEST_FLAG(throw_on_failure);
  testing::GTEST_FLAG(throw_on_failure) = true;
  const auto result = rc::detail::checkTestable(recorded_case, metadata, params);
  testing::GTEST_FLAG(throw_on_failure) = throwing;
  if (!result.is<rc::detail::SuccessResult>()) {
    std::ostringstream text;
    rc::detail::printResultMessage(result, text);
    FAIL() << text.str() << "\nthe case's first failure:\n"
           << first_failure << "\nseed " << params.seed << ": RC_PARAMS=\"seed=" << params.seed
           << "\" runs the same cases again";
  }
}

} // namespace fleetcast_test
