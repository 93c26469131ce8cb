#pragma once
// The operator's input on a page in a property's generated sequence: each
// step drawn, logged as the operator's own, then done on the fake view.
#include <rapidcheck.h>

#include "tests/support/fake_dialog_view.h"

namespace s_core::s_test {

inline void click_step(s_fake_view& view, int id, const char* what) {
  RC_LOG() << "the operator clicks " << what << "\n";
  view.click(id);
}

// One of the first `choices` items.
inline void choose_step(s_fake_view& view, int id, const char* what, int choices) {
  const int choice = *rc::gen::inRange(0, choices);
  RC_LOG() << "the operator chooses " << what << " " << choice << "\n";
  view.choose(id, choice);
}

// A value from `least` to `most`.
inline void slide_step(s_fake_view& view, int id, const char* what, int least, int most) {
  const int value = *rc::gen::inRange(least, most + 1);
  RC_LOG() << "the operator slides " << what << " to " << value << "\n";
  view.slide(id, value);
}

} // namespace s_core::s_test
