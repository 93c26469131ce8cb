/*
 * Builds the relay's parts through the factories into m_helper, starts and stops the relay, and
 * runs the tick thread. build runs the start-up steps in order, records the first failing code in
 * m_result and, on failure, releases whatever it made and writes a text for the user. start_relay
 * rebuilds when a stop has released everything, then starts the sharing device, hooks the checksum
 * counter to the store, publishes the station state and starts ticking; stop_relay ends the ticks
 * before it releases anything. m_status carries each outcome for the controls.
 */
#include "hosts/relaytray/core/s_relay_core.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "hosts/relaytray/core/startup_result.h"
#include "platform/paths.h"
#include "platform/wformat.h"
#include "shared/packet_types.h"
#include "shared/s_data_sounder.h"
#include "shared/s_logger.h"
#include "storage/s_storage_packets.h"
#include "unitmaster/unitmaster.h"
#include "wirehub/wirehub.h"

namespace s_core::s_relaytray {
using namespace s_logger;
namespace {

bool file_exists(const std::wstring& path) {
  std::error_code ignored;
  // With the error_code overload a path that cannot be checked counts as absent instead of
  // throwing.
  return std::filesystem::exists(s_platform::native_path(path), ignored);
}

} // namespace

const s_relay_core::s_factories s_relay_core::real_factories = {
    create_configuration, s_proto::create_storage_packets, s_devices::create_unitmaster,
    s_io::create_wirehub};

s_relay_core::s_relay_core(i_listener_helper* listener, const s_factories& factories, s_tick_pace pace)
    : m_factories(factories), m_pace(pace), m_helper(listener) {}

s_relay_core::~s_relay_core() {
  stop_relay();
  m_helper.release();
}

s_result s_relay_core::init_core(const std::wstring& base_folder, const std::wstring& file_name) {
  m_base = base_folder;
  m_file = file_name;
  build();
  return m_result;
}

// The start-up steps, each ending it with its code on failure.
s_result s_relay_core::build() {
  m_result.clear();
  s_client_kvr_helper& h = m_helper;
  // A link left out would leave its device relaying to nobody.
  std::optional<s_refused_link> refused;
  // The lambda returns at the first failing step and leaves the parts made so far in h for the
  // release below; 0 means every step passed.
  const auto step = [&]() -> uint32_t {
    if (!(h.config = m_factories.config(m_base.c_str())))
      return startup_no_configuration;
    if (!h.config->load_configuration(m_file.c_str()))
      return startup_bad_configuration;
    if (!(h.store = m_factories.store()))
      return startup_no_store;
    if (!(h.units = m_factories.units()))
      return startup_no_units;
    if (!(h.links = m_factories.links()))
      return startup_no_links;
    if (!h.config->initialize_io(h.links))
      return startup_links_failed;
    if (const std::vector<s_refused_link> left_out = h.config->get_refused_links(); !left_out.empty()) {
      refused = left_out.front();
      return startup_links_failed;
    }
    if (!h.config->initialize_devices(h.units))
      return startup_devices_failed;
    // Walking the devices is what fills sharing and nmea through on_device; without a sharing
    // device there is nothing to relay.
    h.units->enum_devices(nullptr, &h, 0);
    return h.sharing ? 0 : startup_no_sharing_device;
  };
  m_result.code = step();
  // The path is needed for both outcomes: the ready log and the failure text.
  const std::wstring path = s_platform::join_path(m_base, m_file);
  if (m_result.ok()) {
    m_status = h.nmea ? s_platform::format_wide(512, L"Ready: sharing device '%s', NMEA device '%s'",
                                                h.sharing_id.c_str(), h.nmea_id.c_str())
                      : s_platform::format_wide(512, L"Ready: sharing device '%s', no NMEA device",
                                                h.sharing_id.c_str());
    log_f(L"Relay start-up OK: '%s'. %s", L"", 0, INFO, path.c_str(), m_status.c_str());
  } else {
    // Releasing here leaves nothing held after a failure, so a later start_relay finds no sharing
    // device and runs build again.
    h.release();
    m_status = startup_failure_text(m_result, path, file_exists(path), refused ? &*refused : nullptr);
    log_f(L"Relay start-up failed ('%S'): %s", L"", 0, ERROR, fourcc_text(m_result.code).c_str(),
          m_status.c_str());
  }
  return m_result;
}

bool s_relay_core::start_relay() {
  // A second start while running succeeds without doing anything.
  if (m_running)
    return true;
  // After stop_relay released the helper, sharing is null and the start builds everything again
  // from the configuration file; the parts from init_core are used as they are.
  if (!m_helper.sharing && !build().ok())
    return false;
  s_devices::i_device* sharing = m_helper.sharing;
  sharing->set_param(L"only_client_role", nullptr);
  // The answer to begin_work only chooses the status text; the relay starts either way.
  const bool listening = sharing->set_param(L"begin_work", nullptr);
  // The count restarts here rather than at stop, so the last run's count stays shown after a stop.
  m_checksums.reset();
  m_helper.store->add_listener(s_proto::packet_type::nma1.code, &m_checksums, 0xFFFFFFFFu);
  // The state of a station of its own that is not replaying: the NMEA
  // device opens its port and takes input.
  publish_state();
  m_ticks.start("relay-ticks", [this](s_platform::s_stoppable_thread& thread) { tick_loop(thread); });
  m_running = true;
  if (listening) {
    m_status = L"Started: waiting for a sharing server";
  } else {
    m_status = L"Started: the sharing group cannot be joined yet (see the log file); trying again";
    log_s(L"Relay: the sharing group cannot be joined yet; the sharing device tries again", L"", 0, WARNING);
  }
  log_s(L"Relay started", L"", 0, INFO);
  return true;
}

void s_relay_core::stop_relay() {
  if (!m_running)
    return;
  // The devices are let go below: no tick may still be running then.
  while (!m_ticks.stop(1000))
    log_s(L"Relay: waiting for a device tick to end", L"", 0, WARNING);
  // stop is sent and the listener removed while the device and store are still held; release then
  // lets go of them in the helper's order.
  m_helper.sharing->set_param(L"stop", nullptr);
  m_helper.store->remove_listener(s_proto::packet_type::nma1.code, &m_checksums);
  m_helper.release();
  m_running = false;
  m_status = L"Stopped";
  log_s(L"Relay stopped", L"", 0, INFO);
}

void s_relay_core::publish_state() {
  s_data::s_server_state_struct state;
  state.mode = 2;
  state.last_byte = 0;
  m_helper.store->put_data(s_proto::packet_type::sss1, state, 0);
}

// As the display program's housekeeping thread: the next wait is the
// interval less what the work took.
void s_relay_core::tick_loop(s_platform::s_stoppable_thread& thread) {
  using clock = std::chrono::steady_clock;
  while (!thread.stop_requested()) {
    const auto begin = clock::now();
    m_helper.sharing->tick(m_pace.elapsed_ms);
    if (m_helper.nmea)
      m_helper.nmea->tick(m_pace.elapsed_ms);
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - begin).count();
    // Example: with interval 1000 and 120 ms of work the wait is 880; with 1500 ms of work it is
    // 0, so the next tick comes at once.
    const unsigned wait = spent >= m_pace.interval_ms ? 0 : m_pace.interval_ms - unsigned(spent);
    // wait_stop returns true once a stop is requested, so the loop ends without another tick.
    if (thread.wait_stop(wait))
      return;
  }
}

s_proto::i_storage_packets* s_relay_core::get_storage() {
  // The caller gets its own reference and must release it; null while nothing is built.
  if (m_helper.store)
    m_helper.store->add_ref();
  return m_helper.store;
}

} // namespace s_core::s_relaytray
