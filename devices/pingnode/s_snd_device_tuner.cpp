/*
 * Sends service commands to transceivers and turns their replies into packets. request() decodes
 * the caller's request, builds the frame under m_lock and writes it to the link after releasing
 * the lock. on_receive() runs on the link thread: it hands the awaited key position to the
 * incoming object, parses the reply and stores a record. A connect reply may release a follow-up
 * frame, which is built from the follow-up request() published before the connect frame went out.
 */
#include "devices/pingnode/s_snd_device_tuner.h"

#include <algorithm>

#include "devices/pingnode/tuner_replies.h"
#include "shared/fourcc.h"
#include "shared/i_link.h"
#include "shared/i_storage_packets.h"
#include "shared/s_logger.h"

namespace s_core::s_devices::s_ktrb_network {
using namespace s_logger;

s_snd_device_tuner::s_snd_device_tuner()
    : m_out(e_cmd_direction::outgoing, m_random), m_reply_key_pos(m_out.reply_key_pos()),
      m_in(e_cmd_direction::incoming, m_random) {}

bool s_snd_device_tuner::get_param(const wchar_t*, s_variant*) {
  // No parameters are readable, and every name fails.
  return false;
}

bool s_snd_device_tuner::request(const wchar_t* request_name, s_variant* request_value) {
  s_tuner_request request;
  switch (read_tuner_request(request_name, request_value, request)) {
  case e_request_read::unknown_name:
    log_f(L"Unknown type request '%s'", L"", 0, ERROR, request_name ? request_name : L"");
    return false;
  case e_request_read::bad_value: return false;
  case e_request_read::ok: break;
  }
  // A closed link would drop the frame unseen: that is no request sent.
  if (!link() || !link()->is_open())
    return false;
  s_frame frame;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!build_locked(request)) {
      log_s(request.action == s_tuner_request::e_action::search ? L"Cannot create 's_search_to_trn_cmd'"
                                                                : L"Error type command",
            L"", 0, ERROR);
      return false;
    }
    // The frame is copied out so the link is written without holding m_lock.
    std::copy_n(m_out.frame(), frame.size(), frame.begin());
  }
  // A frame that cannot leave is no request sent: the caller says so.
  return send(frame);
}

bool s_snd_device_tuner::build_locked(const s_tuner_request& request) {
  switch (request.action) {
  case s_tuner_request::e_action::search: return m_out.build_search();
  case s_tuner_request::e_action::identity: return m_out.build_identity(request.identity);
  case s_tuner_request::e_action::connect:
    // The reply may arrive on the receive thread as soon as the frame is
    // written; it finds the follow-up and the key position here.
    m_follow_up = request.follow_up;
    m_reply_key_pos = m_out.new_reply_key_pos();
    return m_out.build_connect(request.follow_up.kind == s_follow_up::config_report);
  }
  return false;
}

void s_snd_device_tuner::on_receive(unsigned char* data, unsigned size, unsigned source) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Only the position crosses the lock; m_in is touched by this thread alone, so parsing runs
    // unlocked.
    m_in.set_reply_key_pos(m_reply_key_pos);
  }
  if (!m_in.parse(data, size))
    return;
  switch (m_in.kind()) {
  case cmd_connect_reply: on_connect_reply(); return;
  case cmd_search_reply: put(s_proto::packet_type::ssn1, search_record(m_in, source)); return;
  case cmd_change_reply: put(s_proto::packet_type::scn1, change_record(m_in, m_serial_number)); return;
  case cmd_identity_reply: put(s_proto::packet_type::sis1, identity_record(m_in)); return;
  case cmd_calibration_reply:
    // A calibration reply yields a message only when calibration_done reports it finished.
    if (calibration_done(m_in))
      put(s_proto::packet_type::mes1, calibration_message());
    return;
  default: log_f(L"Not processed type command :'%d'", L"", 0, ERROR, int(m_in.kind())); return;
  }
}

void s_snd_device_tuner::on_connect_reply() {
  // The serial number is the first four body bytes, and it is kept for later change replies.
  m_serial_number = get_le32(m_in.body());
  s_follow_up follow_up;
  s_frame frame;
  bool built;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    follow_up = m_follow_up;
    built = build_follow_up(m_out, follow_up);
    if (built)
      std::copy_n(m_out.frame(), frame.size(), frame.begin());
  }
  // When no follow-up frame is built, a config-report request is answered with the reply itself as
  // a CFS1 record.
  if (built)
    send(frame);
  else if (follow_up.kind == s_follow_up::config_report)
    put(s_proto::packet_type::cfs1, config_record(m_in));
}

bool s_snd_device_tuner::send(const s_frame& frame) {
  s_io::i_link* to = link();
  // True only when a link exists and its write returns 0.
  return to && to->write(frame.data(), unsigned(frame.size())) == 0;
}

template <class T> void s_snd_device_tuner::put(s_proto::s_packet_type<T> type, const T& payload) {
  // Without a store the record is dropped without a word.
  if (s_proto::i_storage_packets* store = storage())
    store->put_data(type, payload, 0);
}

} // namespace s_core::s_devices::s_ktrb_network
