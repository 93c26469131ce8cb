/*
 * Checks s_dynlib against real loader outcomes. A failed open leaves a wide error text naming the
 * file and an errno-style code: ENOENT for a missing path, ENOEXEC for a file that is no shared
 * object. A successful open resets the code to 0. Symbols are then looked up by name, raw or typed
 * through function<>, and after close no lookup succeeds.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/dynlib.h"

using namespace s_core::s_platform;

TEST(dynlib, loads_resolves_and_reports_loader_errors) {
  s_dynlib lib;
  EXPECT_FALSE(lib.open(L"/nonexistent/module.dev"));
  EXPECT_NE(lib.error().find(L"module.dev"), std::wstring::npos);
  EXPECT_EQ(lib.error_code(), ENOENT);

  // A file that is there but no module.
  const auto text = std::filesystem::temp_directory_path() /
                    ("kvr-dynlib-not-a-module-" + std::to_string(::getpid()) + ".so");
  // The process id in the name keeps test runs in parallel from writing the same temporary file.
  std::ofstream(text) << "not a shared object\n";
  EXPECT_FALSE(lib.open(text.wstring()));
  EXPECT_EQ(lib.error_code(), ENOEXEC);
  std::filesystem::remove(text);

  // The bare name makes the loader search its usual paths. The wide error text is narrowed
  // character by character only for the failure message.
  ASSERT_TRUE(lib.open(L"libm.so.6")) << std::string(lib.error().begin(), lib.error().end());
  EXPECT_EQ(lib.error_code(), 0);
  auto cosine = lib.function<double (*)(double)>("cos");
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(lib.symbol("no_such_export"), nullptr);
  EXPECT_NE(lib.error().find(L"no_such_export"), std::wstring::npos);
  lib.close();
  // After close the handle is gone, so even a symbol found before is no longer resolved.
  EXPECT_EQ(lib.symbol("cos"), nullptr);
}
