/*
 * Checks link_module_file against a table of paths. It builds a real directory holding bin/links,
 * plus an alias symlink to bin, and resolves each row against bin as the base. An accepted row
 * must return true and produce the expected file. A refused row must return false.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/utf16.h"
#include "wirehub/module_path.h"

using namespace s_core::s_io;
namespace fs = std::filesystem;

TEST(module_path, only_files_in_the_links_folder_are_accepted) {
  // The process id in the name keeps concurrent runs from sharing one directory.
  const fs::path root = fs::temp_directory_path() / ("kvr-wh-path-" + std::to_string(::getpid()));
  fs::create_directories(root / "bin" / "links");
  // A path through this alias must still be accepted and give the file under the real bin, so
  // acceptance cannot rest on the path text alone.
  fs::create_directory_symlink(root / "bin", root / "alias");
  const std::wstring base = (root / "bin").wstring() + L"/";
  const std::wstring links = base + L"links/";
  const struct {
    std::wstring path;
    std::wstring file; // empty: refused
  } rows[] = {
      {L"links/ipwire.lci", links + L"ipwire.lci"},
      {L"links\\ipwire.lci", links + L"ipwire.lci"},
      {L"links/test/fake.lci", links + L"test/fake.lci"},
      {links + L"ipwire.lci", links + L"ipwire.lci"}, // as the configuration builds it
      {(root / "alias").wstring() + L"/links/ipwire.lci", links + L"ipwire.lci"},
      {L"devices/pingnode.dev", L""},
      {L"ipwire.lci", L""},
      {L"links/../devices/x.lci", L""},
      {L"../links/ipwire.lci", L""},
      {L"", L""},
      {L"/usr/lib/x86_64-linux-gnu/libc.so.6", L""},
      {base + L"devices/pingnode.dev", L""},
      {base + L"links/../../evil/links/x.lci", L""},
      {L"C:\\links\\ipwire.lci", L""},
  };
  for (const auto& r : rows) {
    std::wstring file;
    // The output file is compared only when the path is accepted; a refused path leaves nothing to
    // check.
    const bool ok = link_module_file(base, r.path, file);
    EXPECT_EQ(ok, !r.file.empty()) << s_core::s_platform::to_utf8(r.path);
    if (ok) {
      EXPECT_EQ(file, r.file) << s_core::s_platform::to_utf8(r.path);
    }
  }
  fs::remove_all(root);
}
