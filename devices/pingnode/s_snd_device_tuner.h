#pragma once
#include <array>
#include <cstdint>
#include <mutex>

#include "devices/pingnode/frame_random.h"
#include "devices/pingnode/s_device_tuner.h"
#include "devices/pingnode/s_exchange_cmd.h"
#include "devices/pingnode/tuner_request.h"
#include "shared/packet_types.h"

namespace s_core::s_devices::s_ktrb_network {

// The tuner of the sounder module: searches for transceivers and sends them
// service commands over the link it is attached to; every reply becomes a
// packet ("SSN1", "SCN1", "SIS1", "CFS1", "MES1") in its store.
//
// Requests come on the caller's thread; replies come on the link's receive
// thread, which also sends the command a connect reply releases. m_lock
// guards what both threads touch; it is held only to build a frame or copy
// those values, and never while the link or the store is called.
// Lock order: the link's receive event, then m_lock.
class s_snd_device_tuner final : public s_device_tuner {
public:
  s_snd_device_tuner();

  bool get_param(const wchar_t* name, s_variant* value) override;
  void on_receive(unsigned char* data, unsigned size, unsigned source) override;
  bool request(const wchar_t* request_name, s_variant* request_value) override;

private:
  using s_frame = std::array<uint8_t, cmd_frame_size>;

  bool build_locked(const s_tuner_request& request);
  void on_connect_reply();
  // False when the link could not take the frame.
  bool send(const s_frame& frame);
  template <class T> void put(s_proto::s_packet_type<T> type, const T& payload);

  std::mutex m_lock;           // guards the four fields that follow
  s_frame_random m_random;     // m_lock (the incoming object draws only when made)
  s_exchange_cmd m_out;        // m_lock
  uint8_t m_reply_key_pos = 0; // m_lock: where the awaited connect reply hides its key
  s_follow_up m_follow_up;     // m_lock: published before the connect frame leaves

  // Receive thread only.
  s_exchange_cmd m_in;
  uint32_t m_serial_number = 0; // of the last connect reply
};

} // namespace s_core::s_devices::s_ktrb_network
