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
#include "wirehub/wirehub.h"

namespace s_core::s_test {

// The build's program folder, where the utility finds its modules, and a
// folder of its own for one test below it, which holds the test's
// configuration.xml (the utility names its files relative to the program
// folder).
class s_program_folder {
public:
  s_program_folder() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    m_name =
        "rigtune-tests/" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name();
    m_dir = std::filesystem::path(KVR_BIN_DIR) / m_name;
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
  }
  ~s_program_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
  s_program_folder(const s_program_folder&) = delete;
  s_program_folder& operator=(const s_program_folder&) = delete;

  // The program folder, with its separator.
  std::wstring base() const { return s_platform::from_utf8(KVR_BIN_DIR) + L"/"; }
  // A file of the test's folder as the utility names it.
  std::wstring file_name(const std::string& name) const { return s_platform::from_utf8(m_name + "/" + name); }
  std::filesystem::path path(const std::string& name) const { return m_dir / name; }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

private:
  std::string m_name;
  std::filesystem::path m_dir;
};

// The messages the core shows to the user.
class s_recorded_messages final : public s_rigtune::i_user_messages {
public:
  void show_error(const std::wstring& text) override { errors.push_back(text); }
  void show_warning(const std::wstring& text) override { warnings.push_back(text); }

  std::vector<std::wstring> errors, warnings;
};

// The whole element tree of a configuration, one element a line with its
// attributes in order, so that two files compare as text and a difference
// shows where it is.
std::string tree_text(const s_config_data& data);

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
  s_program_folder m_folder;
  s_recorded_messages m_messages;
  s_rigtune::s_main_tuner* m_core = nullptr;
};

} // namespace s_core::s_test
