/*
 * Gives each test an empty folder under the system temp directory, named by process id and test
 * name so that concurrent runs do not collide. TearDown removes the folder with everything in it.
 * path builds wide paths inside it, and put and get write and read whole files as binary.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/size_limit.h"

// A folder of its own for each test.
class profile_fixture : public testing::Test {
protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() /
            ("kvr-profile-" + std::to_string(::getpid()) + "-" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  std::wstring path(const char* name) const { return (m_dir / name).wstring(); }

  static void put(const std::wstring& p, const std::string& bytes) {
    std::ofstream(std::filesystem::path(p), std::ios::binary) << bytes;
  }
  static std::string get(const std::wstring& p) {
    std::ifstream in(std::filesystem::path(p), std::ios::binary);
    // A missing file yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path m_dir;
};
