/*
 * Page that shows the core's NMEA devices as a tree and edits them. fill lists the sentence-group
 * catalogue, registers the page as the core's NMEA observer (the removal is handed to subscribed)
 * and posts a rebuild. rebuild has the core enumerate its devices into m_devices and redraws the
 * tree, whose nodes map one to one onto m_items. A tree selection sets m_kind, m_device, m_group
 * and m_under_in, which the buttons and commands then read. Each edit writes a device record back
 * through the core, calls changed() and redraws.
 */
#include "rigtune/pages/nmea_page.h"

#include <cstring>

#include "rigtune/core/s_main_tuner.h"
#include "rigtune/pages/nmea_dialogs.h"
#include "rigtune/pages/port_monitor.h"
#include "shared/s_logger.h"
#include "shared/s_nmea_group.h"
#include "shared/s_variant.h"

namespace s_core::s_rigtune {
using namespace s_logger;
namespace {

// The catalogue comes from the NMEA module's own table; these bounds only
// keep a broken table from running away.
constexpr size_t max_groups = 256;
// read_catalogue stops after 256 groups and, inside a group, after 64 sentences.
constexpr size_t max_sentences = 64;

// Text of a device's top tree node: device id GPS1 on link COM3 gives "GPS1 (COM3)".
std::wstring device_text(const s_nmea_device_record& device) {
  return device.device_id + L" (" + device.link_id + L")";
}

} // namespace

s_nmea_page::~s_nmea_page() {
  // The page's close handling also runs when the page is destroyed.
  on_close();
}

void s_nmea_page::fill() {
  view().set_columns(id_catalogue, {L"Group", L"Sentences"});
  read_catalogue();
  std::vector<t_row> rows;
  for (const s_nmea_sensor_entry& group : m_catalogue) {
    // Each sentence is followed by "; ", so a group holding GGA and RMC shows "GGA; RMC; ".
    std::wstring sentences;
    for (const std::wstring& name : group.names)
      sentences += name + L"; ";
    rows.push_back({group.id, sentences});
  }
  view().set_rows(id_catalogue, rows);
  m_core.add_nmea_observer(this);
  subscribed([this] { m_core.remove_nmea_observer(this); });
  // The device tree is filled later by the posted rebuild, not directly here.
  post_rebuild();
}

void s_nmea_page::read_catalogue() {
  m_catalogue.clear();
  s_variant value;
  // With no configuration, or no group value in it, the catalogue stays empty and no group can be
  // added.
  if (!m_core.config() || !m_core.config()->get_nmea_groups(&value))
    return;
  // The value holds the table pointer itself as raw bytes. A null block leaves the catalogue
  // empty.
  const void* block = value.blob(sizeof(s_nmea::nmea_group_table));
  if (!block)
    return;
  s_nmea::nmea_group_table table;
  // The pointer is copied out of the byte block rather than read in place.
  std::memcpy(&table, block, sizeof table);
  // The table ends at its first null entry, and a null table gives no groups.
  for (size_t g = 0; table && table[g] && g < max_groups; ++g) {
    const s_nmea::s_nmea_group& group = *table[g];
    // A group without a name gets an empty id. An output group gets flag 1, which add_group reads
    // as usable for OUT only.
    s_nmea_sensor_entry entry{group.name ? group.name : L"", {}, uint8_t(group.is_output ? 1 : 0)};
    for (size_t s = 0; group.formatters && group.formatters[s] && s < max_sentences; ++s)
      entry.names.emplace_back(group.formatters[s]);
    m_catalogue.push_back(std::move(entry));
  }
}

const s_nmea_sensor_entry* s_nmea_page::catalogue_group(const std::wstring& name) const {
  for (const s_nmea_sensor_entry& group : m_catalogue)
    if (group.id == name)
      return &group;
  return nullptr;
}

void s_nmea_page::on_nmea_device(s_nmea_device_record& record) {
  // Called by the core for each device during enum_nmea_devices; the page keeps a copy of each
  // record.
  m_devices.push_back(record);
}

void s_nmea_page::on_changed() {
  // A core change is not acted on here: the posted rebuild later re-reads every device.
  post_rebuild();
}

void s_nmea_page::rebuild() {
  // Cleared first, since the enumeration callback only appends.
  m_devices.clear();
  m_core.enum_nmea_devices(this);
  show_tree();
}

void s_nmea_page::show_tree() {
  std::vector<s_tree_node> nodes;
  m_items.clear();
  // Adds a node and its item together, which keeps m_items index-aligned with the tree nodes. It
  // returns the node's index so it can serve as a later parent; a parent of -1 makes a root.
  const auto add = [&](int parent, const std::wstring& text, bool expanded, s_item item) {
    nodes.push_back({parent, text, expanded});
    m_items.push_back(std::move(item));
    return int(nodes.size()) - 1;
  };
  for (size_t d = 0; d < m_devices.size(); ++d) {
    const s_nmea_device_record& device = m_devices[d];
    const int top = add(-1, device_text(device), true, {kind_device, d, L"", false});
    // Each device gets an IN node and then an OUT node, and both carry the device index and their
    // direction.
    for (const bool in : {true, false}) {
      const int set = add(top, in ? L"IN" : L"OUT", true, {kind_set, d, L"", in});
      for (const s_nmea_sensor_entry& group : in ? device.inputs : device.outputs) {
        const int item = add(set, group.id, false, {kind_group, d, group.id, in});
        for (const std::wstring& sentence : group.names)
          add(item, sentence, false, {kind_group, d, group.id, in});
      }
    }
  }
  view().set_tree(id_tree, nodes);
  // The selection is read again, because the items it referred to were just replaced.
  select_item();
}

void s_nmea_page::select_item() {
  const int node = view().tree_selection(id_tree);
  // A node out of range, including -1 for no selection, resets to kind_none. In that case m_device
  // and m_under_in keep their old values.
  if (node < 0 || size_t(node) >= m_items.size()) {
    m_kind = kind_none;
    m_group.clear();
  } else {
    const s_item& item = m_items[size_t(node)];
    m_kind = item.kind;
    m_device = item.device;
    m_group = item.group;
    m_under_in = item.under_in;
  }
  update_buttons();
}

void s_nmea_page::update_buttons() {
  // Adding a group also needs a catalogue row to be chosen, which is why clicks on the catalogue
  // refresh the buttons too.
  const bool catalogue_row = view().selection(id_catalogue) >= 0;
  view().enable(id_add, m_kind == kind_none || m_kind == kind_device);
  view().enable(id_delete, m_kind == kind_device);
  view().enable(id_test, m_kind == kind_device);
  view().enable(id_edit, m_kind == kind_device || m_kind == kind_group);
  view().enable(id_add_group, (m_kind == kind_set || m_kind == kind_group) && catalogue_row);
  view().enable(id_remove_group, m_kind == kind_group);
}

void s_nmea_page::on_command(int id) {
  switch (id) {
  case id_tree: select_item(); break;
  case id_catalogue: update_buttons(); break;
  case id_add:
    // changed() is called only when the core reports that a device was created.
    if (m_core.create_nmea_device())
      changed();
    break;
  case id_delete:
    if (m_kind == kind_device) {
      // m_kind is reset at once, because m_device still indexes the removed device's copy until
      // the next rebuild.
      m_core.remove_nmea_device(m_devices[m_device].device_id);
      changed();
      m_kind = kind_none;
      update_buttons();
    }
    break;
  case id_edit: edit(); break;
  case id_test: test(); break;
  case id_add_group: add_group(); break;
  case id_remove_group: remove_group(); break;
  default: break;
  }
}

void s_nmea_page::store_device() {
  // The whole edited copy is written back. show_tree then redraws from the copies without
  // enumerating again, so no item stays selected.
  m_core.update_nmea_device(m_devices[m_device]);
  changed();
  show_tree();
}

void s_nmea_page::add_group() {
  if (m_kind != kind_set && m_kind != kind_group)
    return;
  const int row = view().selection(id_catalogue);
  if (row < 0 || size_t(row) >= m_catalogue.size())
    return;
  const s_nmea_sensor_entry& group = m_catalogue[size_t(row)];
  s_nmea_device_record& device = m_devices[m_device];
  s_nmea_sensor_map& target = m_under_in ? device.inputs : device.outputs;
  // An output-only catalogue group is refused under IN; under OUT any group is accepted.
  if (m_under_in && group.output) {
    view().message(L"This group can be choosed only for OUT.\nPlease select other group", caption_warning,
                   e_icon::warning);
    return;
  }
  // A group id may appear only once in each direction of a device.
  if (target.find(group.id)) {
    view().message(L"This group has already been added.\nPlease select other group", caption_warning,
                   e_icon::warning);
    return;
  }
  target.set(group);
  store_device();
}

void s_nmea_page::remove_group() {
  if (m_kind != kind_group)
    return;
  s_nmea_device_record& device = m_devices[m_device];
  // store_device runs only when a group was actually erased.
  if ((m_under_in ? device.inputs : device.outputs).erase(m_group))
    store_device();
}

void s_nmea_page::edit() {
  if (m_kind == kind_device) {
    // The id is kept so the device can be found again after m_devices is refilled below.
    const std::wstring id = m_devices[m_device].device_id;
    s_nmea_device_dialog dialog(m_core, m_devices[m_device]);
    if (!m_runner.run(s_nmea_device_dialog::template_id, dialog))
      return;
    changed();
    // The device is shown anew and stays selected.
    m_devices.clear();
    m_core.enum_nmea_devices(this);
    show_tree();
    for (size_t node = 0; node < m_items.size(); ++node)
      if (m_items[node].kind == kind_device && m_devices[m_items[node].device].device_id == id) {
        view().tree_select(id_tree, int(node));
        select_item();
      }
    return;
  }
  if (m_kind != kind_group)
    return;
  // The offered sentences come from the catalogue group with the same id; without that group there
  // is nothing to choose from.
  const s_nmea_sensor_entry* offered = catalogue_group(m_group);
  if (!offered) {
    log_f(L"Cannot find NMEA group: '%s' in all NMEA groups", L"", 0, ERROR, m_group.c_str());
    return;
  }
  const std::wstring id = m_devices[m_device].device_id;
  const s_nmea_sensor_entry* mine =
      (m_under_in ? m_devices[m_device].inputs : m_devices[m_device].outputs).find(m_group);
  if (!mine)
    return;
  // A copy is taken, since m_devices and the selection fields may change while the dialog runs.
  s_nmea_sensor_entry group = *mine;
  const bool under_in = m_under_in;
  s_choose_sentences_dialog dialog(group.names, offered->names);
  if (!m_runner.run(s_choose_sentences_dialog::template_id, dialog))
    return;
  // The list may have been rebuilt meanwhile: the device is found again by id.
  s_nmea_device_record device;
  if (!m_core.get_nmea_device(id, device))
    return;
  // Only the names are replaced; the group's id and output flag come from the copy taken before
  // the dialog.
  group.names = dialog.chosen();
  (under_in ? device.inputs : device.outputs).set(group);
  m_core.update_nmea_device(device);
  changed();
  // A full rebuild is needed because the record written came from the core, not from m_devices.
  rebuild();
}

void s_nmea_page::test() {
  if (m_kind != kind_device || !m_core.links())
    return;
  // The monitor watches the selected device's port, identified by its link id.
  s_port_monitor_dialog monitor(m_core, *m_core.links(), m_devices[m_device].link_id);
  m_runner.run(s_port_monitor_dialog::template_id, monitor);
}

} // namespace s_core::s_rigtune
