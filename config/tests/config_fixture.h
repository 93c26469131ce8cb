/*
 * Gives each configuration test an empty folder of its own under the system temporary directory
 * and a log file beside it, so a test can read back what the code under test logged. SetUp makes
 * the folder and starts the logger on that file. restart_log closes the logger and opens it again
 * between steps. TearDown stops the logger before it deletes both the folder and the log.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shared/s_logger.h"

// The bytes of the sample configuration file.
inline std::string fixture_text() {
  std::ifstream in(KVR_CONFIG_FIXTURE, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A base folder of its own for each test and the log lines written meanwhile.
class config_fixture : public testing::Test {
protected:
  void SetUp() override {
    // The process id keeps separate runs apart and the test name keeps tests apart, so each test
    // gets its own folder.
    m_dir = std::filesystem::temp_directory_path() /
            ("kvr-config-" + std::to_string(::getpid()) + "-" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_dir);
    m_log = m_dir.parent_path() / (m_dir.filename().string() + ".log");
    s_core::s_logger::log_init(m_log.wstring().c_str(), s_core::s_logger::log_all_levels);
  }
  void TearDown() override {
    // The logger is closed before its file is deleted.
    s_core::s_logger::log_done();
    std::filesystem::remove_all(m_dir);
    std::filesystem::remove(m_log);
  }

  // Starts the log file afresh.
  void restart_log() {
    s_core::s_logger::log_done();
    s_core::s_logger::log_init(m_log.wstring().c_str(), s_core::s_logger::log_all_levels);
  }

  // The trailing slash lets a relative module or file name be appended directly, as the start-up
  // tests' under() does.
  std::wstring base() const { return m_dir.wstring() + L"/"; }
  std::filesystem::path file(const char* name) const { return m_dir / name; }

  static void put(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string get(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Log lines that carry `tag` ("|-ERROR-|", "|!FATAL!|").
  std::vector<std::string> log_lines(const char* tag) const {
    std::ifstream in(m_log, std::ios::binary);
    std::vector<std::string> out;
    // Reads the log line by line and keeps, in file order, every line containing the tag anywhere
    // in it; a log that cannot be opened gives an empty list.
    for (std::string line; std::getline(in, line);)
      if (line.find(tag) != std::string::npos)
        out.push_back(line);
    return out;
  }

  std::filesystem::path m_dir;
  std::filesystem::path m_log;
};
