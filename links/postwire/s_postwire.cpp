#include "links/postwire/s_postwire.h"

#include <algorithm>

#include "shared/s_logger.h"

namespace s_core::s_io {
using namespace s_logger;
using s_platform::s_mailslot;
using s_platform::s_stoppable_thread;

s_postwire::s_postwire(i_ref* owner) : s_link(owner) {
  m_rx.reserve(piece_size);
}

s_postwire::~s_postwire() {
  close();
}

s_guid* s_postwire::get_type_guid(s_guid* guid) {
  if (guid)
    *guid = s_guid{0xD83EFB7A, 0x0809, 0x4BA4, {0xA2, 0xBD, 0x68, 0x88, 0x00, 0x64, 0xFA, 0xC8}};
  return guid;
}

bool s_postwire::set_param(const wchar_t* key, const wchar_t* value) {
  if (!key || !value || std::wstring(key) != L"tx")
    return false;
  std::wstring name = value;
  // The name becomes a file name: one that could leave the slot folder is
  // refused, and nothing is sent.
  if (!s_platform::mailslot_name_valid(name)) {
    log_f(L"Bad target mailslot name '%s'", L"", 0, ERROR, value);
    name.clear();
  }
  std::lock_guard<std::mutex> lock(m_tx_lock);
  m_target_name = name;
  return true;
}

bool s_postwire::open(unsigned flags) {
  if (is_open())
    return false;
  apply_params();
  if (!m_slot.create(get_entry()->port)) {
    log_f(L"Cannot create mailslot '%s', err:'%d'", L"", 0, ERROR, get_entry()->port.c_str(), m_slot.error());
    const std::wstring problem = s_platform::mailslot_folder_problem();
    if (!problem.empty())
      log_s(problem.c_str(), L"", 0, ERROR);
    return false;
  }
  // A thread that cannot start is logged; the link opens for what works.
  start_worker(
      m_receive, "postwire-rx", [this](s_stoppable_thread& self) { receive_loop(self); },
      L"Cannot create mailslot read thread '%s', err:'%d'");
  if (flags & link_flag_transmit) {
    // Pieces kept from before go out now.
    {
      std::lock_guard<std::mutex> lock(m_tx_lock);
      if (!m_queue.empty())
        m_data.set();
    }
    start_worker(
        m_transmit, "postwire-tx", [this](s_stoppable_thread& self) { transmit_loop(self); },
        L"Cannot create mailslot write thread '%s', err:'%d'");
  }
  return s_link::open(flags);
}

void s_postwire::close() {
  stop_worker(m_transmit, link_stop_bound_ms);
  m_target.close();
  stop_worker(m_receive, link_stop_bound_ms);
  if (!is_open())
    return;
  m_slot.close();
  s_link::close();
}

int s_postwire::write(const unsigned char* data, unsigned size) {
  if (!data || size == 0)
    return 0;
  std::lock_guard<std::mutex> lock(m_tx_lock);
  if (uint64_t(m_queued) + size > queue_capacity) {
    // Said once per run of drops: a target that never reads must not flood the log.
    if (!m_overflow)
      log_f(L"Mailslot '%s': transmit queue full, writes are dropped", L"", 0, WARNING,
            get_entry()->port.c_str());
    m_overflow = true;
    return 0;
  }
  m_overflow = false;
  for (unsigned at = 0; at < size; at += unsigned(piece_size)) {
    const unsigned n = std::min<unsigned>(unsigned(piece_size), size - at);
    m_queue.emplace_back(data + at, data + at + n);
  }
  m_queued += size;
  m_data.set();
  return 0;
}

size_t s_postwire::queued() {
  std::lock_guard<std::mutex> lock(m_tx_lock);
  return m_queued;
}

void s_postwire::receive_loop(s_stoppable_thread& self) {
  const wchar_t* port = get_entry()->port.c_str();
  while (!self.wait_stop(poll_ms)) {
    while (!self.stop_requested()) {
      if (m_slot.next_size() < 0) {
        if (m_slot.error() != 0)
          log_f(L"Cannot get mailslot info '%s', err:'%d'", L"", 0, ERROR, port, m_slot.error());
        break;
      }
      const s_mailslot::e_read got = m_slot.read(m_rx);
      if (got == s_mailslot::e_read::none)
        break;
      if (got == s_mailslot::e_read::too_long) {
        log_f(L"Mailslot message over %d bytes dropped '%s'", L"", 0, WARNING,
              int(s_platform::mailslot_max_message), port);
        continue;
      }
      fire(m_rx.data(), unsigned(m_rx.size()), 0);
    }
  }
}

void s_postwire::transmit_loop(s_stoppable_thread& self) {
  while (m_data.wait(self)) {
    std::vector<uint8_t> piece;
    bool have = false;
    {
      std::lock_guard<std::mutex> lock(m_tx_lock);
      // An absent target (its program not running, or none named) takes
      // everything queued so far with it.
      if (!m_target.is_open() && (m_target_name.empty() || !m_target.open(m_target_name))) {
        m_queue.clear();
        m_queued = 0;
      }
      if (!m_queue.empty()) {
        piece = std::move(m_queue.front());
        m_queue.pop_front();
        m_queued -= piece.size();
        have = true;
      }
    }
    // A piece that cannot be sent is lost; the next ones are still tried.
    if (have)
      m_target.send(piece.data(), piece.size(), self.stop_fd());
    std::lock_guard<std::mutex> lock(m_tx_lock);
    if (m_queue.empty()) {
      m_target.close();
      m_data.reset();
    }
  }
}

} // namespace s_core::s_io
