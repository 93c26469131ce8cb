#pragma once
#include <string>

#include "hosts/relaytray/core/i_relay_actions.h"
#include "hosts/relaytray/core/s_checksum_watch.h"
#include "hosts/relaytray/core/s_client_kvr_helper.h"
#include "platform/stoppable_thread.h"
#include "shared/s_result.h"

namespace s_core::s_relaytray {

// The devices' tick: every interval_ms of wall time, elapsed_ms to each. The
// display program ticks once a second; tests run the same ticks faster.
struct s_tick_pace {
  unsigned interval_ms = 1000;
  unsigned elapsed_ms = 1000;
};

// The relay without widgets: a configuration of its own, a packet store, the
// device and link controllers and the devices they make, the sharing device
// run as a client of the server it hears, and the NMEA device writing what
// arrives to its port.
//
// Starting sends the sharing device "only_client_role" and "begin_work",
// publishes the station's state ("SSS1", standalone, not replaying), which
// opens the NMEA device's port, and ticks both devices from a thread of the
// relay's own. While it runs it counts the shared sentences whose checksum
// is wrong, which the NMEA device does not write. Stopping ends the ticks and sends "stop", then lets go of
// the devices and controllers: the client's session and the port close, and the next start builds everything
// anew from the configuration file.
//
// Threads: the user-interface thread calls every public operation; the tick
// thread ticks the two devices while the relay runs (it is stopped before
// they are let go); the sharing device's threads report its client to the
// listener. No lock: the devices are made and let go only while no tick
// thread runs.
class s_relay_core final : public i_relay_actions {
public:
  // How the core makes its parts; tests put failing or wrapping makers in.
  struct s_factories {
    i_config* (*config)(const wchar_t* base_folder);
    s_proto::i_storage_packets* (*store)();
    s_devices::i_unitmaster* (*units)();
    s_io::i_wirehub* (*links)();
  };
  static const s_factories real_factories;

  static constexpr const wchar_t* configuration_file = L"proxy_configuration.xml";

  s_relay_core(i_listener_helper* listener, const s_factories& factories = real_factories,
               s_tick_pace pace = {});
  ~s_relay_core();
  s_relay_core(const s_relay_core&) = delete;
  s_relay_core& operator=(const s_relay_core&) = delete;

  // The start-up: configuration from base_folder + file_name, packet store,
  // device and link controllers, links, devices, the device picker. The
  // result, logged and kept for status(), is 0 or the code of the step that
  // failed; a failure leaves nothing made.
  s_result init_core(const std::wstring& base_folder, const std::wstring& file_name = configuration_file);

  // Builds anew when a stop let go of everything; false (with the reason in
  // status()) when that fails.
  bool start_relay() override;
  void stop_relay() override;
  std::wstring status() const override { return m_status; }
  uint64_t sentences_dropped() const override { return m_checksums.dropped(); }

  const s_result& startup_result() const { return m_result; }
  bool running() const { return m_running; }
  // The packet store while the core holds one, with a reference added.
  s_proto::i_storage_packets* get_storage();

private:
  s_result build();
  void tick_loop(s_platform::s_stoppable_thread& thread);
  void publish_state();

  const s_factories m_factories;
  const s_tick_pace m_pace;
  s_client_kvr_helper m_helper;
  s_checksum_watch m_checksums; // listens to m_helper.store while the relay runs
  s_platform::s_stoppable_thread m_ticks;
  std::wstring m_base, m_file;
  s_result m_result;
  std::wstring m_status;
  bool m_running = false;
};

} // namespace s_core::s_relaytray
