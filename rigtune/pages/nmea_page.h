#pragma once
#include <string>
#include <vector>

#include "rigtune/core/tuner_listeners.h"
#include "rigtune/core/tuner_records.h"
#include "rigtune/pages/sheet_page.h"

namespace s_core::s_rigtune {

class s_main_tuner;

// The NMEA devices: their ports and output periods, the sentence groups each
// takes in and sends out with their sentences, and the port monitor. The
// tree shows copies of the core's devices, named by device id; every edit
// goes to the core at once. The core's change callback only posts a rebuild.
class s_nmea_page final : public s_sheet_page, private i_nmeas_enumerator_listener {
public:
  static constexpr int template_id = 135;
  enum : int {
    id_tree = 1136,
    id_add = 1020,
    id_delete = 1130,
    id_edit = 1131,
    id_test = 1133,
    id_catalogue = 1135,
    id_add_group = 1137,
    id_remove_group = 1138,
  };

  // What the selected tree item is.
  enum e_kind { kind_none = 10, kind_device = 11, kind_set = 12, kind_group = 13 };

  s_nmea_page(s_main_tuner& core, i_dialog_runner& runner) : m_core(core), m_runner(runner) {}
  ~s_nmea_page() override;

  void on_command(int id) override;

  e_kind selected_kind() const { return m_kind; }

protected:
  void fill() override;

private:
  // One tree item: what it is and where it belongs.
  struct s_item {
    e_kind kind;
    size_t device;      // index into m_devices
    std::wstring group; // of a group or sentence item
    bool under_in = false;
  };

  void on_nmea_device(s_nmea_device_record& record) override;
  void on_changed() override;

  void read_catalogue();
  void rebuild() override;
  void show_tree();
  void select_item();
  void update_buttons();
  const s_nmea_sensor_entry* catalogue_group(const std::wstring& name) const;
  // Puts the selected device back into the core and shows it anew with no
  // selection.
  void store_device();

  void add_group();
  void remove_group();
  void edit();
  void test();

  s_main_tuner& m_core;
  i_dialog_runner& m_runner;
  std::vector<s_nmea_sensor_entry> m_catalogue;
  std::vector<s_nmea_device_record> m_devices;
  std::vector<s_item> m_items; // parallel to the tree's nodes
  e_kind m_kind = kind_none;
  size_t m_device = 0;
  std::wstring m_group;
  bool m_under_in = false;
};

} // namespace s_core::s_rigtune
