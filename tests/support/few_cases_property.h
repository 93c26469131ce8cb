// Runs a property whose cases are whole runs of real programs or stations:
// fewer cases than RapidCheck's default (each takes tens of seconds of the
// programs' time) unless RC_PARAMS asks for a number, and a GoogleTest
// expectation that fails within a case fails that case with its text.
// Without `shrink` a failing case is told as it was generated: trying
// smaller ones would take minutes each, and a run of stations may then pass
// by its timing and hide what the first found. The failure told is the
// case's first one, with the seed that runs the same cases again.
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

namespace s_core::s_test {

inline void check_few_cases(const std::string& id, int most_cases, const std::function<void()>& one_case,
                            bool shrink = true) {
  rc::detail::TestParams params = rc::detail::configuration().testParams;
  const char* asked = std::getenv("RC_PARAMS");
  if (!asked || !std::strstr(asked, "max_success"))
    params.maxSuccess = std::min(params.maxSuccess, most_cases);
  params.disableShrinking = params.disableShrinking || !shrink;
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

} // namespace s_core::s_test
