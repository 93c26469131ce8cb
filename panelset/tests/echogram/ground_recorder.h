#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "panelset/echogram/i_ground.h"

namespace s_core::s_test {

// A bottom search listener that keeps what it is told, from any thread, and
// can answer a gain request the way a frequency panel does.
class s_ground_recorder final : public s_sounder::i_ground_listener {
public:
  // Called with every requested gain step, as the panel's gain handler would.
  std::function<void(uint8_t)> on_gain_request;

  void on_depth(double depth) override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_depths.push_back(depth);
    m_thread = std::this_thread::get_id();
    m_changed.notify_all();
  }
  void on_gain(uint8_t gain) override {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_gains.push_back(gain);
    }
    if (on_gain_request)
      on_gain_request(gain);
  }

  std::vector<double> depths() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_depths;
  }
  std::vector<uint8_t> gains() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_gains;
  }
  std::thread::id reporting_thread() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_thread;
  }

  // Waits until `count` depths have been reported; false after the timeout.
  bool wait_depths(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] { return m_depths.size() >= count; });
  }

private:
  mutable std::mutex m_lock;
  mutable std::condition_variable m_changed;
  std::vector<double> m_depths;
  std::vector<uint8_t> m_gains;
  std::thread::id m_thread;
};

} // namespace s_core::s_test
