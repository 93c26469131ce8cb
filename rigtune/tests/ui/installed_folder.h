#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/utf16.h"
#include "rigtune/core/module_tables.h"

namespace s_core::s_test {

// An installation of the utility for one test, below the build's program
// folder: bin/ is the program folder, with its modules linked from the
// build's (stand-ins for the device modules the tree does not build yet,
// and the serial module that lists ports 3, 5 and 100); language/ and
// themes/ are the build's folders; Logs/ lies beside bin/; and a private
// runtime folder holds the programs' message slots.
class s_installed_folder {
public:
  s_installed_folder() {
    namespace fs = std::filesystem;
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    m_root = fs::path(KVR_BIN_DIR) / "rigtune-tests" /
             ("install-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    fs::remove_all(m_root);
    // Slot names must fit a socket address: the runtime folder is short.
    static int serial = 0;
    m_runtime =
        fs::temp_directory_path() / ("kvr-rt-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::remove_all(m_runtime);
    const fs::path built(KVR_BIN_DIR);
    fs::create_directories(bin() / "devices");
    fs::create_directories(bin() / "links");
    fs::create_directories(m_root / "Logs");
    fs::create_directories(runtime());
    fs::permissions(runtime(), fs::perms::owner_all);
    for (const wchar_t* const* module = s_rigtune::device_modules_in_load_order; *module; ++module) {
      const fs::path name = fs::path(s_platform::to_utf8(*module)).filename();
      const fs::path real = built / "devices" / name;
      // Copies: a plug-in that is a link leading out of its folder is refused.
      fs::copy_file(fs::exists(real) ? real : built / "devices" / "rigtune" / name, bin() / "devices" / name);
    }
    for (const wchar_t* const* module = s_rigtune::link_modules_in_load_order; *module; ++module) {
      const fs::path name = fs::path(s_platform::to_utf8(*module)).filename();
      const fs::path listed = built / "links" / "rigtune" / name;
      fs::copy_file(fs::exists(listed) ? listed : built / "links" / name, bin() / "links" / name);
    }
    fs::create_directory_symlink(built / "language", bin() / "language");
    fs::create_directory_symlink(built / "themes", bin() / "themes");
    for (const auto& entry : fs::directory_iterator(built))
      if (entry.path().extension() == ".so")
        fs::create_symlink(entry.path(), bin() / entry.path().filename());
  }
  ~s_installed_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
    std::filesystem::remove_all(m_runtime, ignored);
  }
  s_installed_folder(const s_installed_folder&) = delete;
  s_installed_folder& operator=(const s_installed_folder&) = delete;

  std::filesystem::path root() const { return m_root; }
  std::filesystem::path bin() const { return m_root / "bin"; }
  std::filesystem::path runtime() const { return m_runtime; }
  std::filesystem::path log_file() const { return m_root / "Logs" / "configurator.log"; }
  // The program folder as the utility names it: no trailing separator.
  std::wstring program_folder() const { return s_platform::from_utf8(bin().string()); }

  void write(const std::string& name, const std::string& text) const {
    std::ofstream(bin() / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(bin() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool has(const std::string& name) const { return std::filesystem::exists(bin() / name); }

  // Copies a program into the program folder, as bin/rigtune.
  void install_program(const std::filesystem::path& program) const {
    std::filesystem::copy_file(program, bin() / "rigtune");
  }

private:
  std::filesystem::path m_root;
  std::filesystem::path m_runtime;
};

} // namespace s_core::s_test
