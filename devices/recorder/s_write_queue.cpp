/*
 * Bounds queued records by bytes and other jobs by count, under one lock, and hands jobs to a
 * single consumer in arrival order. A producer asks take_record first and pushes the record only
 * when the answer is taken. push_command queues commands unconditionally, and wait_done blocks
 * until the writer reports that serial through done. After stop, pop still drains what remains and
 * returns false only once the queue is empty.
 */
#include "devices/recorder/s_write_queue.h"

#include <utility>

namespace s_core::s_recorder {

s_write_queue::~s_write_queue() {
  for (s_write_job& job : m_jobs)
    if (job.packet)
      job.packet->release();
}

s_write_queue::e_take s_write_queue::take_record(uint64_t bytes, uint64_t& waiting) {
  std::lock_guard lock(m_lock);
  waiting = m_bytes;
  if (m_stopped)
    return e_take::stopped;
  // With a bound of 1000 and 500 bytes queued, a 300-byte record needs 1056 and is dropped, while
  // a 200-byte one needs 956 and is taken; nothing is reserved by the answer.
  if (m_bytes + bytes + record_overhead <= m_max_bytes)
    return e_take::taken;
  ++m_dropped;
  return e_take::dropped;
}

bool s_write_queue::push(s_write_job job) {
  {
    std::lock_guard lock(m_lock);
    const bool record = job.kind == s_write_job::e_kind::record;
    if (!m_stopped && (record || m_small < max_small_jobs)) {
      if (record) {
        m_bytes += job.bytes + record_overhead;
      } else {
        ++m_small;
      }
      m_jobs.push_back(std::move(job));
      m_wake.notify_one();
      return true;
    }
  }
  if (job.packet)
    job.packet->release();
  return false;
}

uint64_t s_write_queue::push_command(std::function<bool()> command) {
  std::lock_guard lock(m_lock);
  s_write_job job;
  job.kind = s_write_job::e_kind::command;
  job.command = std::move(command);
  job.serial = ++m_serial;
  // Commands are the application's: they are never dropped.
  ++m_small;
  m_jobs.push_back(std::move(job));
  m_wake.notify_one();
  return m_serial;
}

void s_write_queue::wait_done(uint64_t serial) {
  std::unique_lock lock(m_lock);
  // The wait uses >= rather than ==: commands run in queue order, so once a later serial is done,
  // this one has run too.
  m_done.wait(lock, [&] { return m_done_serial >= serial; });
}

bool s_write_queue::pop(s_write_job& job) {
  std::unique_lock lock(m_lock);
  m_wake.wait(lock, [&] { return m_stopped || !m_jobs.empty(); });
  if (m_jobs.empty())
    return false;
  job = std::move(m_jobs.front());
  m_jobs.pop_front();
  if (job.kind == s_write_job::e_kind::record) {
    m_bytes -= job.bytes + record_overhead;
  } else {
    --m_small;
  }
  return true;
}

void s_write_queue::done(uint64_t serial) {
  std::lock_guard lock(m_lock);
  m_done_serial = serial;
  m_done.notify_all();
}

void s_write_queue::stop() {
  std::lock_guard lock(m_lock);
  m_stopped = true;
  m_wake.notify_one();
}

uint64_t s_write_queue::take_dropped() {
  std::lock_guard lock(m_lock);
  return std::exchange(m_dropped, 0);
}

} // namespace s_core::s_recorder
