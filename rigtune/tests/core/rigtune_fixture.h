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
#include "tests/support/log_capture.h"

namespace s_core::s_test {

// A program folder of its own for one test: a temporary folder holding the
// test's configuration.xml, whose devices/ and links/ lead to the modules of
// the build (devices/rigtune/ holds the eight device modules the utility
// loads, rigtune/core/CMakeLists.txt).
class s_program_folder {
public:
  s_program_folder() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    m_dir = std::filesystem::temp_directory_path() / ("kvr-rigtune-" + std::to_string(::getpid()) + "-" +
                                                      test->test_suite_name() + "-" + test->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    std::filesystem::create_directory_symlink(std::string(KVR_BIN_DIR) + "/devices/rigtune",
                                              m_dir / "devices");
    std::filesystem::create_directory_symlink(std::string(KVR_BIN_DIR) + "/links", m_dir / "links");
  }
  ~s_program_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
  s_program_folder(const s_program_folder&) = delete;
  s_program_folder& operator=(const s_program_folder&) = delete;

  std::wstring base() const { return s_platform::from_utf8(m_dir.string()) + L"/"; }
  std::filesystem::path path(const std::string& name) const { return m_dir / name; }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

private:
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
    m_core = new s_rigtune::s_main_tuner;
    m_core->set_user_messages(&m_messages);
    return m_core->init(m_folder.base().c_str(), L"configuration.xml", true) && m_core->init_modules();
  }

  // Starts from this configuration text.
  bool start(const std::string& xml) {
    m_folder.write("configuration.xml", xml);
    return start();
  }

  std::string saved_tree() const { return tree_text(read_configuration(m_folder)); }

  s_log_capture m_log;
  s_program_folder m_folder;
  s_recorded_messages m_messages;
  s_rigtune::s_main_tuner* m_core = nullptr;
};

} // namespace s_core::s_test
