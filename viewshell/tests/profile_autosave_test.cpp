// When the operator's settings are written while the display runs.
#include <gtest/gtest.h>

#include "viewshell/core/profile_autosave.h"

using namespace s_core;
using namespace std::chrono_literals;

namespace {

const auto autosave_t0 = s_profile_autosave::t_clock::time_point{} + 1h;
const std::vector<uint8_t> autosave_file_blob{1}, autosave_changed{2}, autosave_changed_again{3};

TEST(profile_autosave, a_change_is_due_at_once_and_later_ones_an_interval_apart) {
  // The first duration spaces writes after a success and the second spaces them after a failed
  // write; the checks below pin both bounds exactly.
  s_profile_autosave keeper(3s, 60s);
  keeper.start_from(autosave_file_blob);
  EXPECT_FALSE(keeper.due(autosave_file_blob, autosave_t0)) << "what the file holds";
  EXPECT_TRUE(keeper.due(autosave_changed, autosave_t0)) << "the first change";
  keeper.wrote(autosave_changed, autosave_t0, true);
  // A blob equal to the last one written is not due, even an hour later.
  EXPECT_FALSE(keeper.due(autosave_changed, autosave_t0 + 1h)) << "written";
  EXPECT_FALSE(keeper.due(autosave_changed_again, autosave_t0 + 2999ms));
  EXPECT_TRUE(keeper.due(autosave_changed_again, autosave_t0 + 3s));
  // Due compares against the last written bytes, not the starting ones, so returning to the file's
  // contents after a write counts as a change.
  EXPECT_TRUE(keeper.due(autosave_file_blob, autosave_t0 + 3s)) << "a change back is a change";
}

TEST(profile_autosave, a_failed_write_is_tried_again_after_the_retry_interval) {
  s_profile_autosave keeper(3s, 60s);
  keeper.start_from(autosave_file_blob);
  keeper.wrote(autosave_changed, autosave_t0, false);
  // After the failed write at t0, neither that blob nor a new one is due until 60s have passed.
  EXPECT_FALSE(keeper.due(autosave_changed, autosave_t0 + 3s));
  EXPECT_FALSE(keeper.due(autosave_changed_again, autosave_t0 + 59s));
  EXPECT_TRUE(keeper.due(autosave_changed_again, autosave_t0 + 60s));
  keeper.wrote(autosave_changed_again, autosave_t0 + 60s, true);
  EXPECT_FALSE(keeper.due(autosave_changed_again, autosave_t0 + 2h));
  // The success at t0 + 60s restores the 3s spacing, so 63s is due.
  EXPECT_TRUE(keeper.due(autosave_changed, autosave_t0 + 63s)) << "back to the short interval";
}

} // namespace
