// Runs a property whose cases are whole runs of real programs: fewer cases
// than RapidCheck's default (each takes tens of seconds of the programs'
// time), and a GoogleTest expectation that fails within a case fails that
// case with its text. Without `shrink` a failing case is told as it was
// generated: trying smaller ones would take minutes each.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

namespace s_core::s_test {

inline void check_few_cases(const std::string& id, int most_cases, const std::function<void()>& one_case,
                            bool shrink = true) {
  rc::detail::TestParams params = rc::detail::configuration().testParams;
  params.maxSuccess = std::min(params.maxSuccess, most_cases);
  params.disableShrinking = params.disableShrinking || !shrink;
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

} // namespace s_core::s_test
