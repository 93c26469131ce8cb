/*
 * Runs the bottom search on a worker thread of its own. Callers hand in lines with put_data and
 * requests with set_params or set_search_type under m_lock. The worker, woken by m_data, swaps the
 * incoming buffer with its work buffer, takes the merged requests and the line's generation, and
 * runs s_ground_search on the line outside the lock. init must come first: put_data returns at
 * once while the buffers are still null. Both init and the destructor stop a running worker and
 * wait for it before anything it uses changes.
 */
#include "panelset/echogram/s_ground.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "shared/s_logger.h"

namespace s_core::s_sounder {
namespace {

constexpr unsigned stop_wait_ms = 3000;

} // namespace

s_ground::~s_ground() {
  stop_worker();
}

void s_ground::stop_worker() {
  if (!m_worker.running())
    return;
  if (!m_worker.stop(stop_wait_ms)) {
    // It checks the stop flag inside every scan, so only a listener that
    // blocks keeps it: waiting is still safer than leaving it running.
    s_logger::log_s(L"Bottom search: the worker has not stopped within 3000 ms, waiting for it", L"", 0,
                    s_logger::WARNING);
    // The second stop passes the largest unsigned value as its wait.
    m_worker.stop(~0u);
  }
}

bool s_ground::init(i_ground_listener* listener, int mode) {
  // With the worker stopped, the listener and mode below cannot change under a line being
  // searched; the buffers are only allocated when still null, so they survive a repeated init.
  stop_worker();
  if (!m_incoming)
    m_incoming.reset(new (std::nothrow) uint16_t[ground_max_samples]);
  if (!m_work)
    m_work.reset(new (std::nothrow) uint16_t[ground_max_samples]);
  if (!m_incoming || !m_work) {
    s_logger::log_s(L"Bottom search: no memory for its sample buffers", L"", 0, s_logger::ERROR);
    return false;
  }
  std::fill_n(m_incoming.get(), ground_max_samples, uint16_t(0));
  std::fill_n(m_work.get(), ground_max_samples, uint16_t(0));
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Drops a line put before this init, so the new worker never searches it.
    m_incoming_count = 0;
    m_fresh = false;
  }
  m_listener = listener;
  m_search.set_mode(mode);
  try {
    // A failure to start surfaces as std::system_error and is reported as false; the listener and
    // mode are already set by then.
    m_worker.start([this](s_platform::s_stoppable_thread& worker) { run(worker); });
  } catch (const std::system_error&) {
    s_logger::log_s(L"Bottom search: cannot start its worker thread", L"", 0, s_logger::ERROR);
    return false;
  }
  return true;
}

void s_ground::put_data(const uint16_t* samples, int count) {
  // Keeps the copy inside the buffer: a count of -5 gives 0, and 500000 gives 401000. With null
  // samples, n zeroed samples are put instead.
  const uint32_t n = uint32_t(std::clamp<int64_t>(count, 0, ground_max_samples));
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_incoming)
      return;
    if (samples)
      std::copy_n(samples, n, m_incoming.get());
    else
      std::fill_n(m_incoming.get(), n, uint16_t(0));
    m_incoming_count = n;
    // A line takes the generation current when it is put, so set_generation only marks lines put
    // after it.
    m_incoming_generation = m_generation;
    m_fresh = true;
  }
  // The worker checks m_fresh under the lock, so a wake with no new line is harmless.
  m_data.set();
}

void s_ground::set_params(bool restart, const s_ground_settings* settings) {
  if (!settings)
    return;
  std::lock_guard<std::mutex> lock(m_lock);
  m_requests.set_params(restart, *settings);
}

void s_ground::set_generation(uint32_t generation) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_generation = generation;
}

void s_ground::set_search_type(int type, uint16_t level) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_requests.set_search_type(type, level);
}

void s_ground::run(s_platform::s_stoppable_thread& worker) {
  while (m_data.wait(worker)) {
    // Resetting before the line is taken means a put_data after the swap sets the event again and
    // earns a further wake instead of being lost.
    m_data.reset();
    s_ground_request request;
    uint32_t count;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (!m_fresh)
        continue; // taken with the wake before
      // The worker gets the newest line, while put_data writes into the other buffer from then on.
      std::swap(m_incoming, m_work);
      count = m_incoming_count;
      m_work_generation.store(m_incoming_generation, std::memory_order_relaxed);
      m_fresh = false;
      request = m_requests.take();
    }
    // The lock is not held here, so callers can put lines and requests while the search runs;
    // passing the worker lets a stop abandon the scan.
    m_search.process(request, m_work.get(), count, m_listener, &worker);
  }
}

} // namespace s_core::s_sounder
