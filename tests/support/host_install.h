#pragma once
// A program folder for one host test, below the build's tests folder:
// bin/ holds the build's core libraries (linked), the stand-in application
// library in place of the real one (unless the test takes the real one and
// the modules it loads), and what the test installs (the program or the
// control, copied so that the folder it finds itself in is this one); Logs/
// lies beside bin/; a private runtime folder holds the
// programs' message slots and a journal file receives the stand-in
// application's calls. Needs KVR_BIN_DIR and KVR_FAKE_VIEWSHELL (the
// stand-in's file).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/utf16.h"

namespace s_core::s_test {

class s_host_install {
public:
  // `station` tells apart the installations of one test (stations of a LAN).
  explicit s_host_install(const std::string& station = {}) {
    namespace fs = std::filesystem;
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    m_root = fs::path(KVR_BIN_DIR).parent_path() / "tests" / "hosts" /
             (std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name() +
              (station.empty() ? "" : "-" + station));
    fs::remove_all(m_root);
    fs::create_directories(bin());
    fs::create_directories(m_root / "Logs");
    // Slot names must fit a socket address: the runtime folder is short.
    static int serial = 0;
    m_runtime = fs::temp_directory_path() /
                ("kvr-hosts-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::remove_all(m_runtime);
    fs::create_directories(m_runtime);
    fs::permissions(m_runtime, fs::perms::owner_all);
    for (const auto& entry : fs::directory_iterator(KVR_BIN_DIR)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".so" && name.rfind("lib", 0) == 0 && name != "libviewshell.so")
        fs::create_symlink(entry.path(), bin() / name);
    }
    fs::create_symlink(KVR_FAKE_VIEWSHELL, bin() / "libviewshell.so");
  }
  ~s_host_install() {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
    std::filesystem::remove_all(m_runtime, ignored);
  }
  s_host_install(const s_host_install&) = delete;
  s_host_install& operator=(const s_host_install&) = delete;

  std::filesystem::path root() const { return m_root; }
  std::filesystem::path bin() const { return m_root / "bin"; }
  std::filesystem::path runtime() const { return m_runtime; }
  std::filesystem::path journal() const { return m_root / "journal.txt"; }
  std::filesystem::path log(const std::string& name) const { return m_root / "Logs" / name; }
  // The program folder as a program finds it: with its separator.
  std::wstring program_folder() const { return s_platform::from_utf8(bin().string() + "/"); }

  // Copies a built file into bin/ under `name`.
  std::filesystem::path install(const std::filesystem::path& file, const std::string& name) const {
    std::filesystem::copy_file(file, bin() / name);
    return bin() / name;
  }

  // Puts a file of the build's program folder (a module, the dialogs'
  // library) at the same place below bin/: a copy, as a plug-in that is a
  // link leading out of its folder is refused.
  void link_built(const std::filesystem::path& relative) const {
    std::filesystem::create_directories((bin() / relative).parent_path());
    std::filesystem::copy_file(std::filesystem::path(KVR_BIN_DIR) / relative, bin() / relative,
                               std::filesystem::copy_options::overwrite_existing);
  }
  // The real application library in place of the stand-in, with what a
  // minimal installation has: the dialogs' library, the carbon theme, the
  // English pack and a configuration without devices or links.
  void use_real_application() const {
    std::filesystem::remove(bin() / "libviewshell.so");
    for (const char* file : {"libviewshell.so", "dlgpack.so", "themes/carbon.thm", "language/english.lng"})
      link_built(file);
    write_configuration();
  }
  // The language pack `pack` (language/<pack>.lng) in place of the English
  // one, for the configurations written after.
  void use_language(const std::string& pack) {
    link_built("language/" + pack + ".lng");
    m_language = pack;
  }
  // The theme changes the system colours (as a ship's installation has it),
  // in the configurations written after.
  void use_system_colours() { m_system_colours = true; }
  // The minimal installation's configuration, with `links_and_devices`
  // (whole <links> and <devices> elements) after its language and theme.
  void write_configuration(const std::string& links_and_devices = "") const {
    std::ofstream(bin() / "configuration.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<configuration>
  <main>
    <language module="language/)" << m_language << R"(.lng"/>
    <screen fullscreen="0" fixedscreen="0" try_fbo="1"/>
  </main>
  <theme module="themes/carbon.thm">
    <settings change_syscolors=")" << (m_system_colours ? 1 : 0)
                                               << R"("/>
  </theme>
)" << links_and_devices << "</configuration>\n";
  }

  std::vector<std::string> journal_lines() const { return lines_of(journal()); }
  std::string log_text(const std::string& name) const {
    std::ifstream in(log(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static std::vector<std::string> lines_of(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

private:
  std::filesystem::path m_root;
  std::filesystem::path m_runtime;
  std::string m_language = "english";
  bool m_system_colours = false;
};

} // namespace s_core::s_test
