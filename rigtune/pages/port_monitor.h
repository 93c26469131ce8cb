#pragma once
#include <string>
#include <vector>

#include "rigtune/core/tuner_listeners.h"
#include "rigtune/pages/dialogs.h"
#include "rigtune/pages/monitor_feed.h"

namespace s_core::s_io {
class i_link;
class i_wirehub;
} // namespace s_core::s_io

namespace s_core::s_rigtune {

class s_main_tuner;

// Opens the port of an NMEA device and shows the sentences that arrive, with
// the local time in front when asked for, and logs them when asked for.
// Lines reach the list asynchronously, as copies (s_monitor_feed); the link
// is closed before the dialog goes, however it is closed.
class s_port_monitor_dialog final : public i_dialog_logic, private i_nmeas_enumerator_listener {
public:
  static constexpr int template_id = 7015;
  enum : int {
    id_port = 1138,
    id_log = 1127,
    id_show_time = 1130,
    id_start = 1128,
    id_lines = 1124,
    id_clear = 1126,
  };
  // A longer list starts again with the next line.
  static constexpr int max_lines = 100;

  // `links` is the link controller that holds the ports.
  s_port_monitor_dialog(s_main_tuner& core, s_io::i_wirehub& links, std::wstring preferred_port);
  ~s_port_monitor_dialog() override;

  void open(i_dialog_view& view) override;
  void on_command(int id) override;
  void on_close() override;

  bool started() const { return m_link != nullptr; }
  s_monitor_feed& feed() { return m_feed; }

private:
  void on_nmea_device(s_nmea_device_record& record) override;
  void on_changed() override {}
  void on_recieve(unsigned char* data, unsigned size, unsigned source);
  void start();
  void stop();
  void show_lines();

  s_main_tuner& m_core;
  s_io::i_wirehub& m_links;
  const std::wstring m_preferred;
  i_dialog_view* m_view = nullptr;
  std::vector<std::wstring> m_ports;
  s_io::i_link* m_link = nullptr; // one reference while started
  s_monitor_feed m_feed;
  int m_line_count = 0;
};

} // namespace s_core::s_rigtune
