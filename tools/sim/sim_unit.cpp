/*
 * Runs one simulated transceiver by wrapping a fake protocol transceiver: the constructor turns
 * the transceiver's description into the fake's configuration, then installs a line source that,
 * for each ping the fake makes, takes the seconds since the run's start, asks `m_lines` for the
 * echo line under the display's settings and journals the result. Auto-ping is switched on before
 * `start`, and the destructor calls `stop`, so a unit is stopped even when its owner never calls
 * `stop`.
 */
#include "tools/sim/sim_unit.h"

namespace s_core::s_sim {
namespace {

constexpr unsigned keep_alive_timeout_ms = 10000;

s_test::s_fake_config fake_config(const s_sim_transceiver& t) {
  s_test::s_fake_config config;
  config.address = t.address;
  config.listen_port = t.port;
  config.pc_address = "127.0.0.1";
  config.pc_port = t.display_port;
  if (!t.lan_network.empty()) {
    // As hardware: the broadcast search heard, every frame answered to its
    // sender's address, at the standard port.
    config.broadcast_address = t.broadcast;
    config.lan_network = t.lan_network;
    config.lan_prefix = t.lan_prefix;
    // With no display address the fake answers whichever address sent the frame.
    config.pc_address.clear();
  }
  config.identity = t.identity;
  config.hardware.keep_alive_timeout_ms = keep_alive_timeout_ms;
  return config;
}

} // namespace

s_sim_unit::s_sim_unit(const s_sim_transceiver& transceiver, const s_sea_scene& sea, uint64_t seed,
                       t_clock::time_point start, s_sim_journal& journal)
    : m_transceiver(transceiver), m_start(start), m_journal(journal),
      m_lines(sea, seed + transceiver.identity.serial),
      m_fake(std::make_unique<s_test::s_fake_transceiver>(fake_config(transceiver))) {
  m_fake->set_line_source([this](const s_devices::s_ktrb_network::s_settings_body& settings, unsigned ping,
                                 s_test::s_fake_echo_line& line) {
    // Seconds as a double since the run's shared start, so every unit samples the same sea at the
    // same moment.
    const double t = std::chrono::duration<double>(t_clock::now() - m_start).count();
    const s_ping_result result = m_lines.make(m_transceiver, settings, {t, ping}, line);
    m_journal.ping(m_transceiver.id, m_transceiver.kind, result);
  });
  m_fake->set_auto_ping(true);
}

s_sim_unit::~s_sim_unit() {
  stop();
}

bool s_sim_unit::start() {
  return m_fake->start();
}

void s_sim_unit::stop() {
  m_fake->stop();
}

} // namespace s_core::s_sim
