#pragma once
#include "rigtune/pages/sheet_page.h"

namespace s_core::s_rigtune {

class s_main_tuner;
struct s_ridivi_record;
struct s_kosval_record;

// Network sharing: whether it runs, the station's role, the server's port
// and the multicast group stations announce on. The record changes only when
// the page is staged (each acceptable value) or applied (every value
// acceptable, else the user is told why and nothing is stored).
class s_network_page final : public s_sheet_page {
public:
  static constexpr int template_id = 136;
  enum : int {
    id_enabled = 1166,
    id_backup = 1163,
    id_forced = 1164,
    id_remote_port = 1167,
    id_group_address = 1165,
    id_group_port = 1168,
  };
  static constexpr int min_port = 30000;
  static constexpr int max_port = 50000;

  explicit s_network_page(s_ridivi_record& record) : m_record(record) {}

  void on_command(int id) override;
  bool apply() override;
  bool stage() override;

protected:
  void fill() override;

private:
  void enable_settings(bool on);
  // True when the port field holds a port of the range; otherwise the user
  // is told, naming the field's group box, what it holds and the range.
  bool port_taken(int id, const wchar_t* group);

  s_ridivi_record& m_record;
};

// The navigation-system connection through the bridge device: whether it
// is used, which blocks it sends, and its two mailslot ports, which the page
// makes and removes as the box changes.
class s_merovax_page final : public s_sheet_page {
public:
  static constexpr int template_id = 137;
  enum : int {
    id_enabled = 1169,
    id_main_port = 1172,
    id_nav_block = 1170,
    id_trn_block = 1171,
    id_plugin_port = 1056,
  };

  s_merovax_page(s_main_tuner& core, s_kosval_record& record) : m_core(core), m_record(record) {}

  void on_command(int id) override;
  bool apply() override;
  bool stage() override;

protected:
  void fill() override;

private:
  void enable_settings(bool on);
  void connect();
  void disconnect();

  s_main_tuner& m_core;
  s_kosval_record& m_record;
};

} // namespace s_core::s_rigtune
