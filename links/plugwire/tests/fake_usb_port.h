/*
 * Stands in for a USB converter in link tests. The port object that the link owns forwards every
 * call to a shared state record, which the test also holds, fills and inspects. Each call is noted
 * in the call log and wakes waiters through one condition variable, so a test can block on any
 * change with wait. Reads hand out pushed bytes, injected errors or a gone result, and writes can
 * be held back to keep the transmit thread busy.
 */
#pragma once
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "links/plugwire/usb_port.h"

namespace s_core::s_test {

// What a fake converter saw and what it is to deliver. Shared with the test,
// since the link owns the port object itself.
struct s_fake_usb_state {
  // Guards every field below; each change notifies changed under it.
  std::mutex lock;
  std::condition_variable changed;
  // Read only by open: false makes every open fail, as unplugged also does.
  bool open_succeeds = true;
  bool unplugged = false; // reads say it is gone; opens fail
  bool is_open = false;
  std::vector<std::string> calls; // "open:<desc>", "reset", "timeouts:r,w", "transfer:n", "purge:m", "close"
  std::deque<unsigned char> incoming;     // bytes the far side sent
  // Each failed read uses one up, and while any are left reads fail even with bytes queued.
  int read_errors = 0;                    // reads that fail before data flows again
  std::vector<std::vector<uint8_t>> sent; // every write, whole
  bool hold_writes = false;               // a write waits while set
  // Counted on entry, before any hold, so a test can tell the transmit thread is inside a write.
  int writes_started = 0;

  // Gives false if done never held within timeout_ms; done runs with lock held, so it may read
  // fields directly.
  template <class P> bool wait(P done, int timeout_ms = 2000) {
    std::unique_lock<std::mutex> l(lock);
    return changed.wait_for(l, std::chrono::milliseconds(timeout_ms), done);
  }
  void push(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> l(lock);
    incoming.insert(incoming.end(), bytes.begin(), bytes.end());
    changed.notify_all();
  }
  void set_unplugged(bool gone) {
    std::lock_guard<std::mutex> l(lock);
    unplugged = gone;
    changed.notify_all();
  }
  void set_hold(bool hold) {
    std::lock_guard<std::mutex> l(lock);
    hold_writes = hold;
    changed.notify_all();
  }
  size_t count(const std::string& call) {
    std::lock_guard<std::mutex> l(lock);
    return size_t(std::count(calls.begin(), calls.end(), call));
  }
};

class s_fake_usb_port final : public s_io::i_usb_port {
public:
  explicit s_fake_usb_port(std::shared_ptr<s_fake_usb_state> state) : m_state(std::move(state)) {}

  bool open(const std::string& description) override {
    record("open:" + description);
    std::lock_guard<std::mutex> l(m_state->lock);
    // An open while unplugged fails, like a converter that is not there.
    m_state->is_open = m_state->open_succeeds && !m_state->unplugged;
    return m_state->is_open;
  }
  void close() override {
    record("close");
    std::lock_guard<std::mutex> l(m_state->lock);
    m_state->is_open = false;
  }
  bool reset() override { return record("reset"); }
  bool set_timeouts(unsigned r, unsigned w) override {
    return record("timeouts:" + std::to_string(r) + "," + std::to_string(w));
  }
  bool set_transfer_size(unsigned in) override { return record("transfer:" + std::to_string(in)); }
  bool purge(unsigned mask) override {
    std::lock_guard<std::mutex> l(m_state->lock);
    m_state->calls.push_back("purge:" + std::to_string(mask));
    // Only the receive side holds data here; a transmit purge is just logged.
    if (mask & s_io::usb_purge_rx)
      m_state->incoming.clear();
    m_state->changed.notify_all();
    return true;
  }

  // Waits a little for bytes, like a converter's latency timer.
  int read(unsigned char* data, unsigned size) override {
    std::unique_lock<std::mutex> l(m_state->lock);
    // At most 10 ms per call, so the receive thread gets back often enough to see a stop request.
    m_state->changed.wait_for(l, std::chrono::milliseconds(10), [&] {
      return !m_state->incoming.empty() || m_state->read_errors > 0 || m_state->unplugged;
    });
    // A closed port answers gone, like an unplugged one, before any error or data.
    if (!m_state->is_open || m_state->unplugged)
      return s_io::usb_read_gone;
    // Errors come before data: with 2 errors pending and bytes queued, two reads fail and the
    // third returns bytes.
    if (m_state->read_errors > 0) {
      --m_state->read_errors;
      m_state->changed.notify_all();
      return s_io::usb_read_error;
    }
    // With size 2048 and 3000 bytes queued, this read gives 2048 and the next 952.
    const size_t n = std::min<size_t>(size, m_state->incoming.size());
    std::copy_n(m_state->incoming.begin(), n, data);
    m_state->incoming.erase(m_state->incoming.begin(), m_state->incoming.begin() + std::ptrdiff_t(n));
    m_state->changed.notify_all();
    return int(n);
  }

  int write(const unsigned char* data, unsigned size) override {
    std::unique_lock<std::mutex> l(m_state->lock);
    ++m_state->writes_started;
    m_state->changed.notify_all();
    // Waits with no time limit; set_hold(false) is the only way out.
    m_state->changed.wait(l, [&] { return !m_state->hold_writes; });
    // Checked after the hold, so a port closed meanwhile rejects the write and records nothing.
    if (!m_state->is_open)
      return -1;
    m_state->sent.emplace_back(data, data + size);
    m_state->changed.notify_all();
    return int(size);
  }

private:
  bool record(const std::string& call) {
    std::lock_guard<std::mutex> l(m_state->lock);
    m_state->calls.push_back(call);
    m_state->changed.notify_all();
    return true;
  }

  std::shared_ptr<s_fake_usb_state> m_state;
};

} // namespace s_core::s_test
