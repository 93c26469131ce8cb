#pragma once
#include <atomic>

#include "hosts/relaytray/core/i_listener_helper.h"

namespace relaytray_test {

// Counts the client starts the relay reports, from whichever thread.
class s_started_count final : public s_core::s_relaytray::i_listener_helper {
public:
  void on_client_started() override { ++count; }
  std::atomic<int> count{0};
};

} // namespace relaytray_test
