#include <gtest/gtest.h>

#include "platform/paths.h"

using namespace s_core::s_platform;

TEST(paths, join_maps_backslashes) {
  EXPECT_EQ(join_path(L"/opt/kvr/", L"Logs\\sounder.log"), L"/opt/kvr/Logs/sounder.log");
  EXPECT_EQ(join_path(L"/opt/kvr", L"\\language\\english.lng"), L"/opt/kvr/language/english.lng");
}

TEST(paths, module_paths_stay_under_their_folder) {
  struct row {
    const wchar_t* rel;
    const wchar_t* folder;
    const wchar_t* resolved;  // null: refused
  };
  const row rows[] = {
      {L"devices/pingnode.dev", L"devices", L"/p/devices/pingnode.dev"},
      {L"devices\\nmea.dev", L"devices", L"/p/devices/nmea.dev"},
      {L"./links/ipwire.lci", L"links", L"/p/links/ipwire.lci"},
      {L"devices/../../etc/passwd", L"devices", nullptr},
      {L"..\\evil.dev", L"", nullptr},
      {L"devices/x/..", L"devices", nullptr},
      {L"/usr/lib/evil.so", L"", nullptr},
      {L"\\\\server\\share\\x.dev", L"", nullptr},
      {L"C:\\kvr\\devices\\x.dev", L"", nullptr},
      {L"", L"", nullptr},
      {L"links/ipwire.lci", L"devices", nullptr},  // wrong folder
      {L"devices", L"devices", nullptr},           // the folder itself
  };
  for (const auto& r : rows) {
    std::wstring out = L"unchanged";
    const bool ok = resolve_under(L"/p/", r.rel, r.folder, out);
    SCOPED_TRACE(testing::Message() << "path " << (r.rel ? std::string(r.rel, r.rel + wcslen(r.rel)) : ""));
    if (r.resolved) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(out, r.resolved);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(out, L"unchanged");
    }
  }
}

TEST(paths, program_folder_is_the_test_binary_folder) {
  const std::wstring folder = program_folder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), L'/');
  EXPECT_EQ(folder.find(L"/tests/"), folder.size() - 7);
}
