#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "devices/nmea/nmea_decode.h"
#include "devices/nmea/s_actual_data.h"
#include "devices/nmea/s_nmea_sentence.h"
#include "shared/i_storage_packets.h"

namespace s_core::s_nmea {

// Base of the sensor converters: one sensor's formatter choice, its
// publication into the packet store, and the watch for its silence with the
// "MES1" loss and recovery messages.
//
// Threads: convert runs on the link's receive thread, the loss check on the
// housekeeping thread. The converter's lock guards the store, the loss state
// and what the store has been told of it; it is never held while the store is
// called. One thread at a time tells the store (the other leaves its news to
// it), so a loss and a recovery leave in the order they happened and the last
// message always says how the sensor is.
class s_nmea_conveer {
public:
  s_nmea_conveer(uint32_t timeout_ms, uint32_t message_code) : m_timeout(timeout_ms), m_code(message_code) {}
  virtual ~s_nmea_conveer() = default;
  s_nmea_conveer(const s_nmea_conveer&) = delete;
  s_nmea_conveer& operator=(const s_nmea_conveer&) = delete;

  // The store is not held: its owner outlives the converter.
  void set_storage(s_proto::i_storage_packets* store, const std::wstring& device_id);
  // Decodes the sentence and, when the formatter choice takes it, publishes
  // what its row yields. `refused`: the sentence holds a quantity out of
  // range (of this sensor or another), so it carries no value. Receive
  // thread.
  virtual void convert(const s_nmea_sentence& s, bool refused) = 0;
  // One loss check, `elapsed_ms` after the one before: the silence since the
  // sensor's last published value grows by it, and past the timeout the
  // sensor is lost. Run every tick, so a sensor is lost within a tick of its
  // timeout whenever its data stopped.
  void check_loss(uint32_t elapsed_ms);

  s_actual_data& actual_data() { return m_actual; }
  bool is_lost() const;

protected:
  // Whether the formatter choice takes a sentence of this formatter; whether
  // it carried a value for this sensor, and how long the sensor has been
  // silent, are part of the choice.
  bool chosen(std::string_view formatter, bool carries);
  // Publishes a payload that met its row's condition, preceded by the
  // recovery message when the sensor was lost.
  void publish(uint32_t type, const void* payload, uint32_t size);

private:
  // Tells the store of every change of the loss state it has not heard of,
  // unless another thread is doing so; without m_lock held.
  void report();

  s_actual_data m_actual; // receive thread only
  const uint32_t m_timeout;
  const uint32_t m_code;

  mutable std::mutex m_lock; // guards what follows
  s_proto::i_storage_packets* m_store = nullptr;
  std::wstring m_device_id;
  uint32_t m_silent_ms = 0; // since the last published value
  bool m_lost = true;       // a sensor that never spoke is never reported
  bool m_reported_lost = true;
  bool m_reporting = false; // a thread is telling the store
};

// A converter of one row: the payload, its packet type, its decoder, the
// silence after which the sensor counts as lost and the message code.
template <class Payload, uint32_t Type, s_decoded (*Decode)(const s_nmea_sentence&, Payload&),
          uint32_t TimeoutMs, uint32_t Code>
class tpl_s_nmea_conveer final : public s_nmea_conveer {
public:
  tpl_s_nmea_conveer() : s_nmea_conveer(TimeoutMs, Code) {}

  void convert(const s_nmea_sentence& s, bool refused) override {
    Payload p;
    const bool carries = bool(Decode(s, p)) && !refused;
    if (chosen(s.formatter(), carries) && carries)
      publish(Type, &p, sizeof p);
  }
};

} // namespace s_core::s_nmea
