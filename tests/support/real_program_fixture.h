#pragma once
// What the real-program tests share: the installation a test starts its
// program in (the real application and the modules it loads in a host
// folder, one LAN link with the transceivers on it, whatever further device
// groups the test names; the program itself, the display program or the
// control's host, the test installs), and the fixture they derive from.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devices/pingnode/echo_restore_table.h"
#include "tests/support/echo_synth.h"
#include "tests/support/fake_transceiver.h"
#include "tests/support/host_install.h"
#include "tests/support/x_display.h"

namespace s_core::s_test {

// One transceiver on the LAN link; a frequency of 0 leaves its channel out.
struct s_transceiver_entry {
  s_transceiver_entry(std::string id_ = "KTRB1", unsigned serial_ = 4711, unsigned type_ = 196,
                      unsigned hf_freq_ = 200000, unsigned lf_freq_ = 50000, unsigned trawl_type_ = 0)
      : id(std::move(id_)), serial(serial_), type(type_), hf_freq(hf_freq_), lf_freq(lf_freq_),
        trawl_type(trawl_type_) {}
  std::string id;
  unsigned serial, type, hf_freq, lf_freq, trawl_type;
};

// What a test installs, said step by step:
// s_real_install().talking(pc_port, transceiver_port).module("devices/recorder.dev")...
struct s_real_install {
  // The loopback ports of a transceiver the link talks to; never called: a
  // link that neither listens nor sends, whose views are there and lines
  // are not.
  s_real_install& talking(int listen, int send) {
    listen_port = listen;
    send_port = send;
    return *this;
  }
  // A module besides the link's and the transceivers'.
  s_real_install& module(const std::string& file) {
    more_modules.push_back(file);
    return *this;
  }
  // In place of the one transceiver "KTRB1" (196, 200 and 50 kHz).
  s_real_install& with(std::vector<s_transceiver_entry> entries) {
    transceivers = std::move(entries);
    return *this;
  }
  // Whole <device_group> elements after the transceivers'.
  s_real_install& devices(const std::string& groups) {
    more_devices += groups;
    return *this;
  }

  std::vector<std::string> more_modules;
  int listen_port = 0, send_port = 0;
  std::vector<s_transceiver_entry> transceivers = {s_transceiver_entry{}};
  std::string more_devices;
};

// A recorder group of the echo lines (and, with `settings`, the transceivers'
// settings), by sample kind as the product's configuration has it.
inline std::string recorder_group(bool settings = false) {
  return std::string(R"(    <device_group module="devices/recorder.dev">
      <device id="REC1">
        <samples ext="kvr" name="ECHO_T" can_use_limit="0">
          <sample id="100" idx_tbl="1"><packet id="SC" packed="1"/></sample>
)") + (settings ? "          <sample id=\"-1\"><packet id=\"CFS\"/></sample>\n" : "") +
         R"(        </samples>
      </device>
    </device_group>
)";
}

// The <links> and <devices> elements of `setup`.
inline std::string links_and_devices(const s_real_install& setup) {
  const std::string param = setup.listen_port == 0
                                ? "enable_listen:0;enable_send:0;dst:127.0.0.1;proto:udp;"
                                : "enable_listen:1;enable_send:1;dst:127.0.0.1;proto:udp;port_listen:" +
                                      std::to_string(setup.listen_port) +
                                      ";port_send:" + std::to_string(setup.send_port) + ";";
  std::string xml = R"(  <links>
    <links_group module="links/ipwire.lci">
      <link id="KTRB_LAN" port="0" param=")" +
                    param + R"("/>
    </links_group>
  </links>
  <devices>
    <device_group module="devices/pingnode.dev">
)";
  for (const s_transceiver_entry& t : setup.transceivers) {
    xml += "      <device id=\"" + t.id + "\">\n        <link id=\"KTRB_LAN\"/>\n        <config sn=\"" +
           std::to_string(t.serial) + "\" type=\"" + std::to_string(t.type) + "\"/>\n";
    if (t.hf_freq)
      xml += "        <hf_freq freq=\"" + std::to_string(t.hf_freq) + "\"/>\n";
    if (t.lf_freq)
      xml += "        <lf_freq freq=\"" + std::to_string(t.lf_freq) + "\" trawl_type=\"" +
             std::to_string(t.trawl_type) + "\"/>\n";
    xml += "      </device>\n";
  }
  return xml + "    </device_group>\n" + setup.more_devices + "  </devices>\n";
}

// Puts the real application, the modules and the configuration of `setup`
// into `folder`, and its runtime folder where the programs look for their
// message slots.
inline void install_real_program(s_host_install& folder, const s_real_install& setup) {
  folder.use_real_application();
  for (const char* file : {"links/ipwire.lci", "devices/pingnode.dev"})
    folder.link_built(file);
  for (const std::string& file : setup.more_modules)
    folder.link_built(file);
  folder.write_configuration(links_and_devices(setup));
  ::setenv("XDG_RUNTIME_DIR", folder.runtime().c_str(), 1);
}

// The synthetic `scene` as a transceiver thins it out for the wire.
inline std::vector<uint16_t> transceiver_samples(const s_synth_line& scene) {
  const std::vector<uint16_t> line = s_echo_synth(3).line(scene, 0);
  s_sounder::s_table_restore_echodata table;
  table.assign(s_devices::s_ktrb_network::echo_restore_rows, s_devices::s_ktrb_network::echo_restore_table);
  tpl_buff_dynamic_resize<uint16_t> samples;
  compress_line(line.data(), line.size(), table, samples);
  return {samples.data, samples.data + samples.count};
}

// The fixture of a real-program test: skipped under ThreadSanitizer (GTK is
// not built for it), the X display, the program folder and, once started, a
// fake transceiver. A test installs its program in `install`, which runs
// once the display is there.
class s_real_program_test : public testing::Test {
protected:
  void SetUp() final {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(m_x.is_open()) << "no X display";
    install();
  }
  virtual void install() = 0;

  // A fake transceiver on the loopback that pings `line` by itself.
  void start_transceiver(uint16_t listen_port, uint16_t pc_port, const s_fake_echo_line& line) {
    s_fake_config fake;
    fake.listen_port = listen_port;
    fake.pc_port = pc_port;
    m_fake = std::make_unique<s_fake_transceiver>(fake);
    ASSERT_TRUE(m_fake->start());
    m_fake->set_echo_line(line);
    m_fake->set_auto_ping(true);
  }

  // The display program's log.
  std::string log() const {
    return m_folder.log_text("sounder.log");
  }

  // The part of the window that lies on the screen.
  s_screen_rect on_screen(Window window) const {
    return m_x.on_screen(window);
  }

  s_host_install m_folder;
  s_x_display m_x;
  std::unique_ptr<s_fake_transceiver> m_fake;
};

} // namespace s_core::s_test
