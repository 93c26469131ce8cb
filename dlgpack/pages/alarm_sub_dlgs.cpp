/*
 * Implements the two kinds of alarm sub-page: one for a sounder channel's depth alarms and sounds,
 * and one for the trawl's limits and sounds. Neither stores operator input: a sound-list change or
 * an up-down step fires the matching sounder event with the page's device id and channel. The
 * value shows only when the parent page calls show_alarms with the updated record. Up-downs go
 * back to spin_rest after every step, so each click reads as -1, 0 or +1. Each sound list holds
 * the none entry and then the shared sound names, so list index i+1 is sound i.
 */
#include "dlgpack/pages/alarm_sub_dlgs.h"

#include <algorithm>
#include <cwctype>

#include "dlgpack/framework/texts.h"
#include "shared/id_trn_channel.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_dlgpack {
namespace {

using s_data::e_alarm_files_idx;

// Where an up-down rests between the operator's steps.
constexpr int spin_rest = 0, spin_reach = 100;

// A case-insensitive prefix test; an empty head matches any text, so select_sound skips empty
// names.
bool begins_with_ignoring_case(const std::wstring& text, const std::wstring& head) {
  return head.size() <= text.size() &&
         std::equal(head.begin(), head.end(), text.begin(), [](wchar_t a, wchar_t b) {
           return std::towlower(wint_t(a)) == std::towlower(wint_t(b));
         });
}

} // namespace

void CSubAlarmDlg::init() {
  for (int spin : spins()) {
    // The range of -100 to 100 around rest leaves room for a click in either direction.
    view()->set_range(spin, -spin_reach, spin_reach);
    view()->set_value(spin, spin_rest);
  }
  fill_sounds();
}

void CSubAlarmDlg::fill_sounds() {
  if (!view())
    return;
  // Item 0 is the none text. The old selection index is kept if it still exists, otherwise none is
  // selected; it is an index and not a name, so after the sounds change it may point at another
  // sound until show selects by name again.
  std::vector<std::wstring> items{m_none};
  if (m_sounds)
    items.insert(items.end(), m_sounds->begin(), m_sounds->end());
  for (int list : sound_lists()) {
    const int selected = view()->selection(list);
    view()->set_items(list, items);
    view()->select(list, selected >= 0 && size_t(selected) < items.size() ? selected : 0);
  }
}

// An empty name stands for no sound: it would begin every entry's text, and
// must not show the first sound as chosen.
std::wstring CSubAlarmDlg::select_sound(int list, const std::wstring& name) {
  const size_t count = m_sounds ? m_sounds->size() : 0;
  // The first sound whose name begins with the record's name, ignoring case, is selected; callers
  // store the returned name, so a name not among the sounds becomes no sound.
  if (!name.empty())
    for (size_t i = 0; i < count; ++i)
      if (begins_with_ignoring_case((*m_sounds)[i], name)) {
        view()->select(list, int(i + 1));
        return name;
      }
  view()->select(list, 0);
  return {};
}

// The name fired is the page's own, found under the alarm folder: never a
// text typed or taken from elsewhere.
void CSubAlarmDlg::fire_sound(int list, int index) {
  if (!can_fire())
    return;
  // Selection 0 (none) or an index out of range fires an empty name, which clears the sound;
  // selection 3 fires sound 2.
  const int selected = view()->selection(list);
  const bool sound = m_sounds && selected >= 1 && size_t(selected) <= m_sounds->size();
  const std::wstring name = sound ? (*m_sounds)[size_t(selected - 1)] : std::wstring();
  const s_gui::s_id_trn_channel channel(m_device_id.c_str(), m_channel);
  m_sounder->s_set_alarm_filename_dlgt.invoke(&channel, e_alarm_files_idx(index), name.c_str());
}

int CSubAlarmDlg::spin_step(int spin) {
  // Example: a value moved from 0 to 1 gives +1 and one moved to -1 gives -1; a larger move still
  // counts as one step, and the reset to rest readies the next click.
  const int step = std::clamp(view()->value(spin) - spin_rest, -1, 1);
  view()->set_value(spin, spin_rest);
  return step;
}

void CSubAlarmDlg::update_common_texts(i_language* language) {
  // The none text heads every list, so a language change refills the lists.
  m_none = text_of(language, "loc_none");
  fill_sounds();
}

// --- CSubAlarmSndDlg

void CSubAlarmSndDlg::update_texts(i_language* language) {
  m_khz = text_of(language, "kHz");
  update_common_texts(language);
  if (!view())
    return;
  static constexpr std::pair<int, const char*> captions[] = {
      {id_danger_label, "loc_danger_depth_alarm"}, {id_depth_label, "loc_depth_alarm"},
      {id_sounds_label, "loc_sounds_alarm"},       {id_danger_sound_label, "loc_alarm_danger"},
      {id_more_sound_label, "loc_alarm_more"},     {id_less_sound_label, "loc_alarm_less"},
  };
  for (const auto& [id, key] : captions)
    view()->set_text(id, text_of(language, key));
  show_caption();
}

void CSubAlarmSndDlg::show_alarms(const std::wstring& device_id, const s_snd_alarm_rec& record) {
  m_device_id = device_id;
  m_record = record;
  if (view())
    show();
}

void CSubAlarmSndDlg::show_caption() {
  // The frequency is shown divided by 1000 before the kHz text, so 200000 shows "200".
  view()->set_text(id_group, std::to_wstring(m_record.frequency / 1000) + L" " + m_khz);
}

void CSubAlarmSndDlg::show() {
  show_caption();
  view()->set_text(id_depth, std::to_wstring(unsigned(m_record.depth_alarm)));
  view()->set_text(id_danger, std::to_wstring(unsigned(m_record.danger_depth)));
  // The names are written back as select_sound matched them, so a record names only sounds that
  // are listed.
  m_record.danger_file = select_sound(id_danger_sound, m_record.danger_file);
  m_record.more_file = select_sound(id_more_sound, m_record.more_file);
  m_record.less_file = select_sound(id_less_sound, m_record.less_file);
}

void CSubAlarmSndDlg::on_command(int id) {
  if (!can_fire())
    return;
  // Sound commands fire at once. An up-down fires the new depth only when the step is nonzero and
  // the depth stays within 0 to max_depth; depth_alarm 0 with step -1 gives -1, which is dropped,
  // and the up-down is already back at rest.
  switch (id) {
  case id_danger_sound: return fire_sound(id, int(e_alarm_files_idx::danger_depth));
  case id_more_sound: return fire_sound(id, int(e_alarm_files_idx::depth_more));
  case id_less_sound: return fire_sound(id, int(e_alarm_files_idx::depth_less));
  case id_depth_spin:
  case id_danger_spin: break;
  default: return;
  }
  const int step = spin_step(id);
  const int depth = (id == id_depth_spin ? m_record.depth_alarm : m_record.danger_depth) + step;
  if (step == 0 || depth < 0 || depth > max_depth)
    return;
  const s_gui::s_id_trn_channel channel(m_device_id.c_str(), m_channel);
  if (id == id_depth_spin)
    m_sounder->s_enable_depth_alarm_snd_dlgt.invoke(&channel, depth);
  else
    m_sounder->s_enable_danger_depth_alarm_snd_dlgt.invoke(&channel, depth);
}

// --- CSubAlarmTrawlDlg

void CSubAlarmTrawlDlg::update_texts(i_language* language) {
  m_down = text_of(language, "ts_down");
  m_up = text_of(language, "ts_up");
  m_double = text_of(language, "ts_duble");
  update_common_texts(language);
  if (!view())
    return;
  static constexpr std::pair<int, const char*> captions[] = {
      {id_up_label, "loc_depth_alarm_up"},     {id_down_label, "loc_depth_alarm_down"},
      {id_sounds_label, "loc_sounds_alarm"},   {id_up_sound_label, "loc_alarm_up"},
      {id_down_sound_label, "loc_alarm_down"}, {id_catch1_label, "loc_sound_catch_1"},
      {id_catch2_label, "loc_sound_catch_2"},  {id_cable_label, "loc_sound_dam_cable"},
  };
  for (const auto& [id, key] : captions)
    view()->set_text(id, text_of(language, key));
}

void CSubAlarmTrawlDlg::show_alarms(const std::wstring& device_id, const s_trawl_alarm_rec& record) {
  m_device_id = device_id;
  m_record = record;
  if (view())
    show();
}

void CSubAlarmTrawlDlg::show() {
  // Types 1 and 2 share the down caption; any other type leaves the caption as it was.
  switch (m_record.trawl_type) {
  case 1:
  case 2: view()->set_text(id_group, m_down); break;
  case 3: view()->set_text(id_group, m_up); break;
  case 4: view()->set_text(id_group, m_double); break;
  default: break;
  }
  view()->set_text(id_up, std::to_wstring(unsigned(m_record.up_depth)));
  view()->set_text(id_down, std::to_wstring(unsigned(m_record.down_depth)));
  m_record.up_file = select_sound(id_up_sound, m_record.up_file);
  m_record.down_file = select_sound(id_down_sound, m_record.down_file);
  m_record.catch1_file = select_sound(id_catch1_sound, m_record.catch1_file);
  m_record.catch2_file = select_sound(id_catch2_sound, m_record.catch2_file);
  m_record.cable_file = select_sound(id_cable_sound, m_record.cable_file);
}

void CSubAlarmTrawlDlg::on_command(int id) {
  if (!can_fire())
    return;
  switch (id) {
  case id_up_sound: return fire_sound(id, int(e_alarm_files_idx::trawl_up));
  case id_down_sound: return fire_sound(id, int(e_alarm_files_idx::trawl_down));
  case id_catch1_sound: return fire_sound(id, int(e_alarm_files_idx::catch_sensor_1));
  case id_catch2_sound: return fire_sound(id, int(e_alarm_files_idx::catch_sensor_2));
  case id_cable_sound: return fire_sound(id, int(e_alarm_files_idx::damaged_cable));
  case id_up_spin:
  case id_down_spin: break;
  default: return;
  }
  // The upper limit stays above the lower one: moving either past the
  // other pushes the other a metre on.
  const int step = spin_step(id);
  int up = m_record.up_depth, down = m_record.down_depth;
  if (id == id_up_spin) {
    up += step;
    if (up >= down)
      down = up + 1;
  } else {
    down += step;
    if (up >= down)
      up = down - 1;
  }
  // Example: with up 10 and down 11, an up step of +1 makes up 11, which reaches down, so down
  // becomes 12. The clamps keep down within 0 to max_depth and up within 0 to max_depth - 1, and
  // even a step of 0 fires the limits.
  down = std::clamp(down, 0, max_depth);
  up = std::clamp(up, 0, max_depth - 1);
  const s_gui::s_id_trn_channel channel(m_device_id.c_str(), m_channel);
  m_sounder->s_enable_depth_alarm_ts_dlgt.invoke(&channel, up, down);
}

} // namespace s_core::s_dlgpack
