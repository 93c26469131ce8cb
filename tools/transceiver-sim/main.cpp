// The transceiver simulator: up to four transceivers of a fishing vessel and
// its ship data, on loopback or on a private LAN made for them inside a
// network namespace, until SIGINT, SIGTERM or SIGHUP.
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/utf16.h"
#include "tools/sim/private_lan.h"
#include "tools/sim/sea_scene.h"
#include "tools/sim/ship_data.h"
#include "tools/sim/sim_journal.h"
#include "tools/sim/sim_options.h"
#include "tools/sim/sim_unit.h"

using namespace s_core::s_sim;
using s_core::s_platform::to_utf8;

namespace {

using t_clock = s_sim_unit::t_clock;

// Sends the ship data once a second of the run until a stop signal comes;
// the signal's number.
int run_until_stopped(const sigset_t& stop_signals, t_clock::time_point start, s_ship_data* ship_data) {
  // Each send is due at start plus a whole count of seconds, so the time a send takes does not add
  // up over the run. When a send overruns its second, the wait is not positive, the inner loop is
  // skipped, and the next send follows at once.
  for (unsigned second = 1;; ++second) {
    const auto due = start + std::chrono::seconds(second);
    // The remaining time is worked out again after each return without a signal, because
    // sigtimedwait can come back early with -1. The loop ends only when the due time has passed.
    for (auto wait = due - t_clock::now(); wait.count() > 0; wait = due - t_clock::now()) {
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
      // Splits the wait into seconds and nanoseconds: 1.25 s is 1250000000 ns, which gives {1,
      // 250000000}.
      const timespec timeout{time_t(ns / 1000000000), long(ns % 1000000000)};
      // The stop signals are blocked in every thread, so they stay pending and are taken here
      // synchronously. A positive result is the signal's number, and -1 is a timeout or an
      // interruption.
      const int signal = ::sigtimedwait(&stop_signals, nullptr, &timeout);
      if (signal > 0)
        return signal;
    }
    // Without ship data the loop does nothing but wait for a stop signal.
    if (ship_data) {
      const auto utc = std::chrono::system_clock::now().time_since_epoch();
      // Passes the run's age in fractional seconds together with the wall clock as milliseconds
      // since the epoch.
      ship_data->send(std::chrono::duration<double>(t_clock::now() - start).count(),
                      std::chrono::duration_cast<std::chrono::milliseconds>(utc).count());
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  s_sim_options options;
  std::string error;
  // argv + 1 skips the program's own name. A usage error exits with 2, a failure while setting up
  // with 1, and a normal stop with 0.
  if (!parse_sim_options(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "transceiver-sim: %s\n%s", error.c_str(), sim_usage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(sim_usage().c_str(), stdout);
    return 0;
  }
  // The last argument is true when a LAN is named, before the LAN itself is opened.
  auto transceivers = sim_transceivers(options.kinds, options.addresses, options.port, options.serial_base,
                                       !options.lan.empty());
  // Printing a configuration returns before any signal, journal or socket is set up.
  if (options.print_links || options.print_devices) {
    if (options.print_links)
      std::fputs(links_configuration(transceivers, options.nmea_port).c_str(), stdout);
    if (options.print_devices)
      std::fputs(devices_configuration(transceivers, options.nmea_port).c_str(), stdout);
    return 0;
  }

  // The stop signals are taken by this thread alone: blocked before any
  // other thread starts, so every thread inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  for (int s : {SIGINT, SIGTERM, SIGHUP})
    sigaddset(&stop_signals, s);
  // With the signals blocked, their default action cannot end the process, so the units are still
  // destroyed in order after a stop.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  s_sim_journal journal;
  // The journal is optional: with no path it stays unopened, and it is still handed to every unit
  // and to the ship data.
  if (!options.journal.empty() && !journal.open(options.journal)) {
    std::fprintf(stderr, "transceiver-sim: cannot write the journal '%s'\n", options.journal.c_str());
    return 1;
  }
  // The LAN: only an interface made for it in a private network namespace,
  // and only the addresses it holds.
  if (!options.lan.empty()) {
    s_private_lan lan;
    if (!open_private_lan(options.lan, lan, error)) {
      std::fprintf(stderr, "transceiver-sim: %s\n", error.c_str());
      return 1;
    }
    // The first transceiver whose address the interface does not hold ends the run before anything
    // listens. The others take the LAN's broadcast, network and prefix.
    for (s_sim_transceiver& t : transceivers) {
      if (std::find(lan.addresses.begin(), lan.addresses.end(), t.address) == lan.addresses.end()) {
        std::fprintf(stderr, "transceiver-sim: %s is not an address of '%s'\n", t.address.c_str(),
                     options.lan.c_str());
        return 1;
      }
      t.broadcast = lan.broadcast;
      t.lan_network = lan.network;
      t.lan_prefix = lan.prefix;
    }
    std::printf("transceiver-sim: LAN '%s', searches heard on %s:%u\n", options.lan.c_str(),
                lan.broadcast.c_str(), unsigned(options.port));
  }
  // One scene made from the seed is shared by every unit and by the ship data.
  const s_sea_scene sea(options.seed);
  // Every unit and run_until_stopped measure time from this same instant, so their times agree.
  const auto start = t_clock::now();
  std::vector<std::unique_ptr<s_sim_unit>> units;
  for (const s_sim_transceiver& t : transceivers) {
    units.push_back(std::make_unique<s_sim_unit>(t, sea, options.seed, start, journal));
    // On a failed start, the units made so far are destroyed when `units` goes out of scope at the
    // return.
    if (!units.back()->start()) {
      std::fprintf(stderr, "transceiver-sim: %s cannot listen on %s:%u: %s\n", to_utf8(t.id).c_str(),
                   t.address.c_str(), unsigned(t.port), std::strerror(errno));
      return 1;
    }
    std::printf("transceiver-sim: %s, %s, serial %u, listens on %s:%u, answers to %s:%u\n",
                to_utf8(t.id).c_str(), t.kind == e_sim_kind::sounder ? "sounder" : "trawl sonar",
                unsigned(t.identity.serial), t.address.c_str(), unsigned(t.port),
                t.lan_network.empty() ? "127.0.0.1" : "the asker", unsigned(t.display_port));
  }
  std::unique_ptr<s_ship_data> ship_data;
  if (options.nmea_port != 0 || options.nmea_pty) {
    ship_data = std::make_unique<s_ship_data>(sea, options.seed, journal);
    // A pseudo-terminal is chosen over the port when both are asked for.
    if (options.nmea_pty ? !ship_data->open_pty(error) : !ship_data->open(options.nmea_port, error)) {
      std::fprintf(stderr, "transceiver-sim: %s\n", error.c_str());
      return 1;
    }
    if (options.nmea_pty)
      std::printf("transceiver-sim: ship data on %s once a second\n", ship_data->pty_path().c_str());
    else
      std::printf("transceiver-sim: ship data to 127.0.0.1:%u once a second\n", unsigned(options.nmea_port));
  }
  // Flushes so that the start-up lines reach a pipe before the long wait.
  std::fflush(stdout);

  const int signal = run_until_stopped(stop_signals, start, ship_data.get());
  units.clear(); // each stops pinging and closes its sockets
  // ship_data is destroyed only at the return, after this line.
  std::printf("transceiver-sim: stopped (%s)\n", strsignal(signal));
  return 0;
}
