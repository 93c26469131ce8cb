#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "shared/control_delegates.h"
#include "shared/i_packet.h"
#include "shared/packet_types.h"
#include "shared/sounder_delegates.h"
#include "tests/support/hub_recorder.h"
#include "viewshell/core/s_echosounder_mgr.h"
#include "viewshell/tests/fake_sound_player.h"
#include "viewshell/tests/fake_sounder.h"

namespace s_core::s_test {

// A manager with two installed fake sounders, "KTRB1" (both channels, no
// trawl) and "KTRB2" (both channels, trawl type 3), connected to the
// bundles before a recorder of every fired event; its alarm sounds go to a
// journal.
// Events of other threads go through `to_ui` when one is given; the alarm
// folder is beside `module_folder`.
class s_manager_rig {
public:
  explicit s_manager_rig(s_echosounder_mgr::hand_over to_ui = nullptr,
                         const wchar_t* module_folder = L"/opt/kvr700/Bin/")
      : m_mgr(module_folder, &m_settings) {
    m_snd1->min_pingrate = 120;
    m_snd2->min_pingrate = 180;
    m_units.devices = {{L"KTRBn", L"KTRB1", m_snd1}, {L"KTRBn", L"KTRB2", m_snd2}};
    m_mgr.init(
        &m_units, [this] { ++m_redraws; }, std::make_unique<s_fake_sound_player>(m_sounds), std::move(to_ui));
    m_mgr.connect_delegates(&m_snd);
    m_recorder = std::make_unique<s_hub_recorder>(m_snd, m_ctrl);
  }
  ~s_manager_rig() {
    m_mgr.disconnect_delegates(&m_snd);
    m_mgr.done();
    safe_release(m_snd1);
    safe_release(m_snd2);
  }

  // Fires a "CFS1" report of a sounder as the packet store would.
  void report(const s_data::s_cfg_sounder_struct& config) {
    s_proto::i_packet* packet =
        s_proto::create_packet(s_proto::packet_type::cfs1.code, 0, &config, uint16_t(sizeof config));
    ASSERT_NE(packet, nullptr);
    m_mgr.on_packet(packet);
    packet->release();
  }

  s_gui::s_gui_sounder_delegates m_snd;
  s_gui::s_gui_ctrl_delegates m_ctrl;
  s_profile_settings m_settings;
  s_device_journal m_journal;
  s_device_journal m_sounds;
  s_fake_sounder* m_snd1 = new s_fake_sounder(m_journal, L"KTRB1");
  s_fake_sounder* m_snd2 = new s_fake_sounder(m_journal, L"KTRB2", 3);
  s_fake_unitmaster m_units;
  std::atomic<int> m_redraws{0};
  s_echosounder_mgr m_mgr;
  std::unique_ptr<s_hub_recorder> m_recorder;
};

class s_manager_fixture : public testing::Test, public s_manager_rig {};

inline s_gui::s_id_trn_channel ch(const wchar_t* id, int channel) {
  return {id, channel};
}

} // namespace s_core::s_test
