#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/utf16.h"

namespace s_core::s_test {

// The build's program folder, where the programs find their modules, and a
// folder of its own for one test below it (in `tests_folder`), which holds the
// test's configuration files; the programs name their files relative to the
// program folder. Needs KVR_BIN_DIR, which kvr_test defines.
class s_program_folder {
public:
  explicit s_program_folder(const std::string& tests_folder) {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    m_name =
        tests_folder + "/" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name();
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
  // A file of the test's folder as the program names it.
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

} // namespace s_core::s_test
