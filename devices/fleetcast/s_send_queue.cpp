/*
 * Copies each pushed buffer, under one mutex, into a deque and hands the buffers to a single
 * writer in pieces of at most piece_size bytes. push returns start_writer only to the caller that
 * finds no writer running. That caller must then alternate next_piece and piece_done until
 * next_piece comes back empty, which clears m_writing. Between those two calls, m_piece marks the
 * front buffer as in flight, and make_room leaves an in-flight buffer in place.
 */
#include "devices/fleetcast/s_send_queue.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace s_core {

s_send_queue::s_send_queue(s_send_limits limits) : m_limits(limits) {}

s_send_queue::e_pushed s_send_queue::push(const void* data, size_t size, bool expendable) {
  // An empty buffer is not queued and reports writer_busy, so no writer is started for it.
  if (size == 0)
    return e_pushed::writer_busy;
  // The copy is made before the lock is taken, so a failed allocation returns refused without
  // touching the queue.
  std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size]);
  if (!copy)
    return e_pushed::refused;
  std::memcpy(copy.get(), data, size);
  std::lock_guard<std::mutex> hold(m_lock);
  // Room is made before the new item is appended, so the newcomer is never the one dropped; when
  // nothing else can go, it is appended anyway.
  make_room(size);
  try {
    m_items.push_back({std::move(copy), size, 0, expendable});
  } catch (const std::bad_alloc&) {
    return e_pushed::refused;
  }
  m_bytes += size;
  if (m_writing)
    return e_pushed::writer_busy;
  m_writing = true;
  return e_pushed::start_writer;
}

// Drops queued buffers until `size` more fit. The first buffer stays while
// it is being written or partly written.
void s_send_queue::make_room(size_t size) {
  const auto over = [&] { return m_bytes + size > m_limits.bytes || m_items.size() + 1 > m_limits.buffers; };
  while (over()) {
    // Example: with the front buffer at offset 1470 of 3000, first is index 1 and only later
    // buffers can go. When that buffer is the only one, first equals end and the loop returns with
    // the limit still exceeded.
    const auto first = m_items.begin() + ((m_piece || (!m_items.empty() && m_items.front().offset)) ? 1 : 0);
    if (first >= m_items.end())
      return;
    // The earliest expendable buffer from first on is dropped; with none, the buffer at first
    // goes.
    auto victim = std::find_if(first, m_items.end(), [](const s_item& i) { return i.expendable; });
    if (victim == m_items.end())
      victim = first;
    m_bytes -= victim->size;
    m_items.erase(victim);
    m_log.log_s(s_logger::WARNING, L"Network sharing send queue full, the oldest frame dropped");
  }
}

std::span<const uint8_t> s_send_queue::next_piece() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_items.empty()) {
    m_writing = false;
    m_piece = 0;
    return {};
  }
  const s_item& item = m_items.front();
  // Example: a 3000-byte buffer gives pieces of 1470, 1470 and 60 as its offset goes 0, 1470,
  // 2940.
  m_piece = std::min(piece_size, item.size - item.offset);
  return {item.data.get() + item.offset, m_piece};
}

void s_send_queue::piece_done(bool failed) {
  std::lock_guard<std::mutex> hold(m_lock);
  // Without a piece taken by next_piece, including a second call for the same piece, nothing
  // changes.
  if (m_items.empty() || m_piece == 0)
    return;
  s_item& item = m_items.front();
  item.offset += m_piece;
  m_piece = 0;
  if (failed || item.offset == item.size)
    drop_front();
}

void s_send_queue::drop_front() {
  m_bytes -= m_items.front().size;
  m_items.pop_front();
}

size_t s_send_queue::queued_buffers() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_items.size();
}

size_t s_send_queue::queued_bytes() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_bytes;
}

void s_send_queue::flush_log() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_log.flush();
}

} // namespace s_core
