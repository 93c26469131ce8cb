#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/s_config.h"
#include "platform/utf16.h"
#include "rigtune/core/s_main_tuner.h"
#include "rigtune/tests/core/standin_units.h"
#include "tests/support/log_capture.h"
#include "tests/support/program_folder.h"
#include "wirehub/wirehub.h"

namespace s_core::s_test {

// The messages the core shows to the user.
class s_recorded_messages final : public s_rigtune::i_user_messages {
public:
  void show_error(const std::wstring& text) override { errors.push_back(text); }
  void show_warning(const std::wstring& text) override { warnings.push_back(text); }
  bool ask(const std::wstring& text, const std::wstring&) override {
    questions.push_back(text);
    return answer;
  }

  std::vector<std::wstring> errors, warnings, questions;
  bool answer = false; // to every question
};

// The whole element tree of a configuration, one element a line with its
// attributes in order, so that two files compare as text and a difference
// shows where it is.
std::string tree_text(const s_config_data& data);

// True where no interface but loopback is up (the suite's own network
// namespace): only there may a test aim at an address beyond loopback, to
// see a send fail.
bool only_loopback_is_up();

// The text of tests/core/data/every_kind.xml: every kind of device and link.
std::string every_kind_text();
// The text with the first `from` replaced by `to` (a failure when it is not
// there).
std::string replaced(std::string text, const std::string& from, const std::string& to);

// A configuration file read the way the display program reads it.
s_config_data read_configuration(const s_program_folder& folder,
                                 const std::string& name = "configuration.xml");

// A test with its own program folder, log and core. start() runs the
// utility's start-up on the folder's configuration.xml (if any).
class rigtune_fixture : public testing::Test {
protected:
  void TearDown() override { s_core::safe_release(m_core); }

  bool start() {
    m_core = new s_rigtune::s_main_tuner(m_controllers);
    m_core->set_user_messages(&m_messages);
    return m_core->init(m_folder.base().c_str(), m_folder.file_name("configuration.xml").c_str(), true) &&
           m_core->init_modules();
  }

  // Starts from this configuration text.
  bool start(const std::string& xml) {
    m_folder.write("configuration.xml", xml);
    return start();
  }

  std::string saved_tree() const { return tree_text(read_configuration(m_folder)); }

  // The real link controller and the device controller with stand-ins.
  s_rigtune::s_main_tuner::s_controller_factories m_controllers{s_io::create_wirehub,
                                                                s_standin_units::create};
  s_log_capture m_log;
  s_program_folder m_folder{"rigtune-tests"};
  s_recorded_messages m_messages;
  s_rigtune::s_main_tuner* m_core = nullptr;
};

} // namespace s_core::s_test
