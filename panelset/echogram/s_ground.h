#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "panelset/echogram/i_ground.h"
#include "panelset/echogram/s_ground_requests.h"
#include "panelset/echogram/s_ground_search.h"
#include "platform/data_event.h"
#include "platform/stoppable_thread.h"
#include "shared/export.h"

namespace s_core::s_sounder {

// The bottom search of a frequency panel, on a worker thread of its own.
// put_data copies a line into the incoming buffer and wakes the worker; the
// worker swaps that buffer with its own and searches it while the next line
// may already arrive, so no line is read while it is overwritten. A line that
// arrives before the worker took the previous one replaces it.
//
// Lock: m_lock guards the incoming buffer, its count and generation, the
// generation of lines to come and the pending requests. put_data,
// set_params, set_search_type and set_generation take it on the caller's
// thread, the worker only to take a line; nothing is called and no other
// lock is taken while it is held, and the listener is called without it, so
// a listener may call set_params.
//
// Destroying the search stops the worker and waits for it: do not destroy it
// while holding a lock that the listener takes.
class KVR_EXPORT s_ground final : public i_ground {
public:
  s_ground() = default;
  ~s_ground() override;
  s_ground(const s_ground&) = delete;
  s_ground& operator=(const s_ground&) = delete;

  // Stops a running worker first, so the listener and mode change between
  // lines. False when the buffers or the thread cannot be had.
  bool init(i_ground_listener* listener, int mode) override;
  void put_data(const uint16_t* samples, int count) override;
  void set_params(bool restart, const s_ground_settings* settings) override;
  void set_search_type(int type, uint16_t level) override;
  void set_generation(uint32_t generation) override;
  uint32_t answer_generation() const override { return m_work_generation.load(std::memory_order_relaxed); }

private:
  void stop_worker();
  void run(s_platform::s_stoppable_thread& worker);

  i_ground_listener* m_listener = nullptr;
  s_ground_search m_search;           // the worker's while it runs
  std::unique_ptr<uint16_t[]> m_work; // the worker's while it runs
  // The generation of the line in m_work: written by the worker only.
  std::atomic<uint32_t> m_work_generation{0};

  std::mutex m_lock; // guards m_incoming to m_requests
  std::unique_ptr<uint16_t[]> m_incoming;
  uint32_t m_incoming_count = 0;
  uint32_t m_generation = 0;          // of lines put from now on
  uint32_t m_incoming_generation = 0; // of the line in m_incoming
  bool m_fresh = false;
  s_ground_requests m_requests;

  s_platform::s_data_event m_data;
  s_platform::s_stoppable_thread m_worker; // last: joined before the rest goes
};

} // namespace s_core::s_sounder
