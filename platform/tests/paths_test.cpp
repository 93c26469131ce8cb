/*
 * Tests the path helpers. join_path turns backslashes into slashes. resolve_under and
 * resolve_module_file accept a module path only if it stays inside the named folder under a base.
 * They refuse climbs with "..", foreign absolute paths, drive letters, UNC names, other folders,
 * the folder itself, and links that lead out. program_folder gives the test binary's own folder
 * with a trailing slash. On refusal the out parameter is left as it was.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/paths.h"
#include "platform/utf16.h"

using namespace s_core::s_platform;

TEST(paths, join_maps_backslashes) {
  // Whether the base ends in a slash or the relative part starts with a backslash, exactly one
  // separator joins them.
  EXPECT_EQ(join_path(L"/opt/kvr/", L"Logs\\sounder.log"), L"/opt/kvr/Logs/sounder.log");
  EXPECT_EQ(join_path(L"/opt/kvr", L"\\language\\english.lng"), L"/opt/kvr/language/english.lng");
}

TEST(paths, module_paths_stay_under_their_folder) {
  struct row {
    const wchar_t* rel;
    const wchar_t* folder;
    const wchar_t* resolved; // null: refused
  };
  // resolved is the base joined with the path in normalized form. A null means the call must
  // return false and leave out untouched.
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
      {L"links/ipwire.lci", L"devices", nullptr}, // wrong folder
      {L"devices", L"devices", nullptr},          // the folder itself
  };
  for (const auto& r : rows) {
    std::wstring out = L"unchanged";
    // out starts as "unchanged" to show that a refused path writes nothing into it.
    const bool ok = resolve_under(L"/p/", r.rel, r.folder, out);
    // The wide path is narrowed character by character for the trace, which is faithful only for
    // ASCII, as all these rows are.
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
  // "/tests/" must be found exactly at the end: find returns the first match, so it fails if the
  // name also appears earlier.
  EXPECT_EQ(folder.find(L"/tests/"), folder.size() - 7);
}

TEST(paths, module_files_lie_in_their_folder_of_the_program_folder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("kvr-module-path-" + std::to_string(::getpid()));
  fs::create_directories(root / "bin" / "devices");
  fs::create_directories(root / "elsewhere");
  fs::create_directories(root / "store" / "plugins");
  // alias is a second name for bin, and escape is a link inside devices that points out to
  // elsewhere.
  fs::create_directory_symlink(root / "bin", root / "alias");
  fs::create_directory_symlink(root / "elsewhere", root / "bin" / "devices" / "escape");
  // An installation whose plug-in folder is a link to another disk.
  fs::create_directories(root / "linked");
  // Here the devices folder itself is a link to a folder in another tree.
  fs::create_directory_symlink(root / "store" / "plugins", root / "linked" / "devices");
  const std::wstring base = (root / "bin").wstring() + L"/";
  const std::wstring devices = base + L"devices/";
  const std::wstring linked = (root / "linked").wstring() + L"/";
  const struct {
    std::wstring path;
    std::wstring file; // empty: refused
    // An empty program means the rows use base; only the linked rows name their own folder.
    std::wstring program = L"";
  } rows[] = {
      {L"devices/pingnode.dev", devices + L"pingnode.dev"},
      {L"devices\\nmea.dev", devices + L"nmea.dev"},
      {L"devices/test/fake.dev", devices + L"test/fake.dev"},
      {devices + L"pingnode.dev", devices + L"pingnode.dev"}, // as the configuration builds it
      {(root / "alias").wstring() + L"/devices/pingnode.dev", devices + L"pingnode.dev"},
      {L"links/ipwire.lci", L""},
      {L"pingnode.dev", L""},
      {L"devices/../links/x.dev", L""},
      {L"../devices/pingnode.dev", L""},
      {L"", L""},
      {L"/usr/lib/x86_64-linux-gnu/libc.so.6", L""},
      {base + L"links/ipwire.lci", L""},
      {base + L"devices/../../evil/devices/x.dev", L""},
      {devices + L"..", L""},
      {L"C:\\devices\\pingnode.dev", L""},
      {base + L"devices/sub/../pingnode.dev", L""},
      // A link inside the plug-in folder must not lead out of it, however named.
      {L"devices/escape/x.dev", L""},
      {devices + L"escape/x.dev", L""},
      // A plug-in folder that is a link loads both ways.
      {L"devices/pingnode.dev", linked + L"devices/pingnode.dev", linked},
      {linked + L"devices/pingnode.dev", linked + L"devices/pingnode.dev", linked},
      {linked + L"devices/../bin/devices/x.dev", L"", linked},
      {(root / "store" / "plugins").wstring() + L"/pingnode.dev", L"", linked},
  };
  for (const auto& r : rows) {
    std::wstring file;
    // Relative paths are taken from the program folder. Absolute ones must lie inside devices of
    // that folder, reached through links if need be. The returned file keeps the program folder's
    // spelling, as the alias and linked rows show. Any "..", even one staying inside, is refused.
    const bool ok = resolve_module_file(r.program.empty() ? base : r.program, r.path, L"devices", file);
    EXPECT_EQ(ok, !r.file.empty()) << to_utf8(r.path);
    if (ok) {
      // The returned file is compared only on success; on refusal it is not checked.
      EXPECT_EQ(file, r.file) << to_utf8(r.path);
    }
  }
  fs::remove_all(root);
}

TEST(paths, module_file_links_must_not_lead_out_of_their_folder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("kvr-module-link-" + std::to_string(::getpid()));
  fs::create_directories(root / "bin" / "language");
  fs::create_directories(root / "bin" / "themes");
  fs::create_directories(root / "elsewhere");
  for (const char* name : {"evil.lng", "evil.thm"})
    std::ofstream(root / "elsewhere" / name) << "x";
  std::ofstream(root / "bin" / "themes" / "carbon.thm") << "x";
  // Links to files outside the folder, a relative link climbing out and a link back to the folder
  // itself must all be refused.
  fs::create_symlink(root / "elsewhere" / "evil.lng", root / "bin" / "language" / "english.lng");
  fs::create_symlink(root / "elsewhere" / "evil.thm", root / "bin" / "themes" / "metal.thm");
  fs::create_symlink("../../elsewhere/evil.thm", root / "bin" / "themes" / "relative.thm");
  fs::create_symlink(root / "bin" / "themes", root / "bin" / "themes" / "self.thm");
  // A link that stays in the folder is an ordinary alias.
  fs::create_symlink("carbon.thm", root / "bin" / "themes" / "default.thm");
  const std::wstring base = (root / "bin").wstring() + L"/";
  const struct {
    std::wstring path, folder;
    bool loads;
  } rows[] = {
      {L"language/english.lng", L"language", false}, {base + L"language/english.lng", L"language", false},
      {L"themes/metal.thm", L"themes", false},       {L"themes/relative.thm", L"themes", false},
      {L"themes/self.thm", L"themes", false},        {L"themes/carbon.thm", L"themes", true},
      {L"themes/default.thm", L"themes", true},
  };
  for (const auto& r : rows) {
    std::wstring file;
    // Only acceptance is checked here; for links the resolved path is not compared.
    EXPECT_EQ(resolve_module_file(base, r.path, r.folder, file), r.loads) << to_utf8(r.path);
  }
  fs::remove_all(root);
}
