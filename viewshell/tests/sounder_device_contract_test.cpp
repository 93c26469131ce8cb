// The manager against the real sounder device: every parameter it sends and
// every query it asks is one the device knows, with the value kind and size
// the device expects, and every parameter of the device's table is sent by
// the operator's changes and, where the profile keeps it, by a profile. A
// mismatch would be silent in the product.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>

#include "devices/pingnode/s_sounder_device.h"
#include "devices/pingnode/sounder_param_table.h"
#include "platform/utf16.h"
#include "shared/s_variant.h"
#include "tests/support/log_capture.h"
#include "tests/support/panel_language.h"
#include "viewshell/core/notice_texts.h"
#include "viewshell/core/s_echosounder_mgr.h"
#include "viewshell/core/sounder_param_profile.h"
#include "viewshell/tests/fake_sounder.h"

using namespace s_core;
using namespace s_core::s_test;
using namespace s_core::s_sounder;

namespace {

s_device_entry sounder_entry(const wchar_t* id, const wchar_t* trawl_type) {
  return {id,
          {L"device",
           {{L"id", id}},
           {{L"config", {{L"sn", L"4711"}, {L"type", L"196"}}, {}},
            {L"lf_freq", {{L"freq", L"38000"}, {L"trawl_type", trawl_type}}, {}}}}};
}

// The real device, with the names of the parameters it was given noted.
class s_noting_device final : public s_devices::i_device {
public:
  s_noting_device(const wchar_t* id, const wchar_t* trawl_type) {
    const s_device_entry entry = sounder_entry(id, trawl_type);
    m_real->configure(&entry);
  }
  ~s_noting_device() override { m_real->release(); }

  std::set<std::string> take_names() {
    std::lock_guard<std::mutex> lock(m_lock);
    return std::exchange(m_names, {});
  }

  void bind_links(s_io::i_wirehub* w) override { m_real->bind_links(w); }
  void set_storage(s_proto::i_storage_packets* s) override { m_real->set_storage(s); }
  void configure(const s_device_entry* e) override { m_real->configure(e); }
  bool set_param(const wchar_t* name, s_variant* value) override {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_names.insert(s_platform::to_utf8(name ? name : L""));
    }
    return m_real->set_param(name, value);
  }
  bool get_param(const wchar_t* name, s_variant* value) override { return m_real->get_param(name, value); }
  void set_callback(s_devices::i_callback_device_obj* c) override { m_real->set_callback(c); }
  void tick(unsigned ms) override { m_real->tick(ms); }
  void notify(const wchar_t* event, s_variant* value) override { m_real->notify(event, value); }
  void apply_config() override { m_real->apply_config(); }

private:
  s_devices::i_device* m_real = new s_devices::s_ktrb_network::s_sounder_device();
  std::mutex m_lock;
  std::set<std::string> m_names;
};

// The table's rows whose names are missing from `sent`.
std::string missing_rows(const std::set<std::string>& sent, bool profile_only) {
  std::string missing;
  for (const auto& row : s_devices::s_ktrb_network::sounder_param_table) {
    const std::string name = s_platform::to_utf8(row.name);
    if ((!profile_only || param_profile(row.id).kept()) && !sent.count(name))
      missing += " " + name;
  }
  return missing;
}

} // namespace

TEST(sounder_device_contract, every_parameter_and_query_is_taken) {
  s_log_capture log;
  auto* plain = new s_noting_device(L"KTRB1", L"0");
  auto* trawl = new s_noting_device(L"KTRB2", L"3");
  s_fake_unitmaster units;
  units.devices = {{L"KTRBn", L"KTRB1", plain}, {L"KTRBn", L"KTRB2", trawl}};
  s_gui::s_gui_sounder_delegates b;
  s_profile_settings settings;
  s_echosounder_mgr mgr(L"/opt/kvr700/Bin/", &settings);
  mgr.init(&units, nullptr);
  mgr.connect_delegates(&b);

  // The device's own record came through "config".
  const s_sounder_entry entry = mgr.get_installed_sounder(1);
  EXPECT_EQ(entry.config.source_id, L"KTRB2");
  EXPECT_EQ(entry.config.serial_number, 4711u);
  EXPECT_EQ(entry.config.lf_frequency, 38000u);
  EXPECT_NE(entry.config.trawl_type, 0u);

  for (const wchar_t* id : {L"KTRB1", L"KTRB2"}) {
    for (int channel : {0, 1}) {
      const s_gui::s_id_trn_channel c(id, channel);
      b.s_frequency_enable_dlgt.invoke(&c, true);
      b.s_set_trawl_mode_dlgt.invoke(&c, e_trawl_mode::upper_lower);
      b.s_set_ranges_sounder_dlgt.invoke(&c, 250);
      b.s_set_ranges_trawl_dlgt.invoke(&c, true, 100);
      b.s_set_ranges_trawl_dlgt.invoke(&c, false, 100);
      b.s_set_tvg_dlgt.invoke(&c, e_tvg_sd_state::maximum);
      b.s_set_power_dlgt.invoke(&c, e_power_state::normal);
      b.s_set_fm_dlgt.invoke(&c, e_fm_state::on);
      b.s_set_12db_dlgt.invoke(&c, e_12db_state::on);
      b.s_set_gain_dlgt.invoke(&c, 12, true);
      b.s_set_gain_trawl_dlgt.invoke(&c, true, e_gain_trawl_state::maximum);
      b.s_set_tvg_trawl_dlgt.invoke(&c, false, e_tvg_tr_state::normal);
    }
  }
  b.s_ping_enable_dlgt.invoke(true);
  b.s_external_sync_enable_dlgt.invoke(1);
  b.s_set_dlt_pingrate_dlgt.invoke(300);
  b.s_set_range_pingrate_dlgt.invoke(200);
  b.s_set_velocity_dlgt.invoke(1499.9);
  std::set<std::string> sent = plain->take_names();
  sent.merge(trawl->take_names());
  EXPECT_EQ(missing_rows(sent, false), "") << "parameters the operator's changes never send";

  mgr.apply_profile(settings);
  sent = plain->take_names();
  sent.merge(trawl->take_names());
  EXPECT_EQ(missing_rows(sent, true), "") << "parameters the profile keeps but a profile never sends";
  mgr.set_local_control(true);
  mgr.set_local_control(false);
  b.s_ping_enable_dlgt.invoke(false);

  // The device answers false also for a value it already had, so only its
  // refusals tell: each one is logged.
  EXPECT_EQ(log.count("Cannot find param") + log.count("Not right type"), 0u) << log.text();

  mgr.disconnect_delegates(&b);
  mgr.done();
  plain->release();
  trawl->release();
}

namespace {

// Numbers of a transceiver's element that the device could not take reach
// the display's start notice: the device answers them as the file has them,
// one a line, and the notice says each; a sound element says nothing.
TEST(sounder_device_contract, refused_numbers_reach_the_start_notice) {
  s_log_capture log;
  s_panel_language language;
  language.texts["loc_msg_number_refused"] = L"%s: %s read as 0.";
  struct s_case {
    const wchar_t* sn;
    const wchar_t* freq;
    const wchar_t* said;
  };
  const s_case cases[] = {
      {L"99999999999", L"4294967297",
       L"DEV1: config sn=\"99999999999\" read as 0.\nDEV1: lf_freq freq=\"4294967297\" read as 0."},
      {L"4711", L"38000", L""},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(s_platform::to_utf8(c.sn));
    s_devices::i_device* device = new s_devices::s_ktrb_network::s_sounder_device();
    const s_device_entry entry{L"DEV1",
                               {L"device",
                                {{L"id", L"DEV1"}},
                                {{L"config", {{L"sn", c.sn}, {L"type", L"196"}}, {}},
                                 {L"lf_freq", {{L"freq", c.freq}, {L"trawl_type", L"0"}}, {}}}}};
    device->configure(&entry);
    s_variant refused;
    ASSERT_TRUE(device->get_param(L"refused_numbers", &refused));
    ASSERT_EQ(refused.kind, var_wstring);
    EXPECT_EQ(s_app::defaulted_numbers_text(&language, L"DEV1", refused.value.ws ? refused.value.ws : L""),
              c.said);
    device->release();
  }
}

// A transceiver refused for answering as another one is said with its
// address and each of the two numbers that differ, answered then configured.
TEST(start_notice, a_refused_transceiver_is_said_with_what_it_answered) {
  s_panel_language language;
  language.texts["loc_msg_transceiver_refused"] = L"%s refused: %s answers %s.";
  language.texts["loc_transceiver_serial_differs"] = L"sn %s not %s";
  language.texts["loc_transceiver_type_differs"] = L"type %s not %s";
  const struct {
    const wchar_t* answer;
    const wchar_t* said;
  } rows[] = {
      {L"10.0.0.2\t1001\t196\t1002\t196", L"DEV1 refused: 10.0.0.2 answers sn 1002 not 1001."},
      {L"10.0.0.2\t1001\t196\t1001\t66", L"DEV1 refused: 10.0.0.2 answers type 66 not 196."},
      {L"10.0.0.2\t1001\t196\t1002\t66",
       L"DEV1 refused: 10.0.0.2 answers sn 1002 not 1001, type 66 not 196."},
      {L"", L""},
      {L"10.0.0.2\t1001", L""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(s_platform::to_utf8(r.answer));
    EXPECT_EQ(s_app::refused_transceiver_text(&language, L"DEV1", r.answer), r.said);
  }
}

// A link module that could not be loaded is said with the devices that go
// without their links, or with its links when no device names them.
TEST(start_notice, absent_links_are_said_by_their_devices) {
  s_panel_language language;
  language.texts["loc_msg_link_module_missing"] = L"No '%s': %s.";
  EXPECT_EQ(
      s_app::absent_links_text(&language, {{L"links/ipwire.lci", {L"LINK1", L"LINK2"}, {L"DEV1", L"DEV2"}},
                                           {L"links/postwire.lci", {L"LINK7"}, {}}}),
      L"No 'links/ipwire.lci': DEV1, DEV2.\nNo 'links/postwire.lci': LINK7.");
  EXPECT_EQ(s_app::absent_links_text(&language, {}), L"");
}

} // namespace
