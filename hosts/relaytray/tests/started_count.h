#pragma once
#include <atomic>

#include "hosts/relaytray/core/i_listener_helper.h"

namespace relaytray_test {

// Counts the client starts, connections and stops the relay reports, from
// whichever thread.
class s_started_count final : public s_core::s_relaytray::i_listener_helper {
public:
  void on_client_started() override { ++count; }
  void on_client_connected() override { ++connected; }
  void on_client_stopped() override { ++stopped; }
  std::atomic<int> count{0};
  std::atomic<int> connected{0};
  std::atomic<int> stopped{0};
};

} // namespace relaytray_test
