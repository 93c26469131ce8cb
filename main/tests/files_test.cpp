// The file lists' search and the removal of a chosen file.
#include <gmock/gmock.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main/file_search.h"
#include "main/main.h"
#include "platform/utf16.h"

using namespace s_core;
using testing::UnorderedElementsAreArray;
namespace fs = std::filesystem;

namespace {

TEST(file_mask, matches_like_the_file_lists_expect) {
  struct s_case {
    const wchar_t* mask;
    const wchar_t* name;
    bool matches;
  };
  const s_case cases[] = {
      {L"*.dat", L"a.dat", true},
      {L"*.dat", L"PROFILE.DAT", true}, // names from a station that ignores case
      {L"*.DAT", L"profile.dat", true},
      {L"*.dat", L"a.dat.bak", false}, // the extension is the end of the name
      {L"*.dat", L"adat", false},
      {L"*.dat", L".dat", true},         // a leading dot is a character like any other
      {L"*.jpg", L"Снимок 1.JPG", true}, // folding stops at ASCII; '*' takes any text
      {L"????.jpg", L"Фото.jpg", true},  // '?' is one character, not one byte
      {L"???.jpg", L"Фото.jpg", false},
      {L"*.wav", L"alarm.wav.", false},
      {L"a*b*c", L"aXbYc", true},
      {L"a*b*c", L"abcbc", true}, // a star that first stops too early
      {L"a*b*c", L"aXbYcZ", false},
      {L"*", L"", true},
      {L"?", L"", false},
      {L"Ё.dat", L"ё.dat", false}, // only A to Z fold
  };
  for (const s_case& c : cases)
    EXPECT_EQ(name_matches(c.mask, c.name), c.matches)
        << s_platform::to_utf8(c.mask) << " / " << s_platform::to_utf8(c.name);
}

class main_files : public testing::Test {
protected:
  void SetUp() override {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    m_dir = fs::temp_directory_path() / ("kvr-main-files-" + std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_main = create_main_object();
  }
  void TearDown() override {
    safe_release(m_main);
    fs::remove_all(m_dir);
  }
  void touch(const std::wstring& name) { std::ofstream(m_dir / s_platform::to_utf8(name)) << "x"; }
  std::wstring folder() const { return s_platform::from_utf8(m_dir.string()) + L"/"; }

  struct s_found final : i_listen_filenames {
    std::vector<std::wstring> paths;
    void on_file_name(const wchar_t* path) override { paths.emplace_back(path); }
  };

  fs::path m_dir;
  i_main* m_main = nullptr;
};

} // namespace

TEST_F(main_files, find_files_reports_the_folder_and_each_matching_name) {
  for (const wchar_t* name : {L"a.dat", L"b.txt", L"C.DAT", L"a.dat.bak", L"Снимок.JPG", L"alarm.wav"})
    touch(name);
  fs::create_directory(m_dir / "old.dat");     // folders are listed like files
  std::ofstream(m_dir / "bad\xff.dat") << "x"; // not UTF-8: no wide path leads back to it

  struct s_case {
    const wchar_t* mask;
    std::vector<std::wstring> names;
  };
  const s_case cases[] = {
      {L"*.dat", {L"a.dat", L"C.DAT", L"old.dat"}},
      {L"*.jpg", {L"Снимок.JPG"}},
      {L"*.wav", {L"alarm.wav"}},
      {L"*.kvr", {}},
      {L"*", {L"a.dat", L"b.txt", L"C.DAT", L"a.dat.bak", L"Снимок.JPG", L"alarm.wav", L"old.dat"}},
  };
  for (const s_case& c : cases) {
    s_found found;
    m_main->find_files(folder().c_str(), c.mask, &found);
    std::vector<std::wstring> expected;
    for (const std::wstring& name : c.names)
      expected.push_back(folder() + name);
    EXPECT_THAT(found.paths, UnorderedElementsAreArray(expected)) << s_platform::to_utf8(c.mask);
  }
}

TEST_F(main_files, find_files_in_a_missing_folder_or_with_backslashes) {
  touch(L"a.dat");
  s_found nothing;
  m_main->find_files((folder() + L"missing/").c_str(), L"*.dat", &nothing);
  EXPECT_TRUE(nothing.paths.empty());

  // A folder written the Windows way is the same folder.
  std::wstring windows_folder = folder();
  windows_folder.back() = L'\\';
  s_found found;
  m_main->find_files(windows_folder.c_str(), L"*.dat", &found);
  EXPECT_THAT(found.paths, testing::ElementsAre(folder() + L"a.dat"));
}

TEST_F(main_files, a_listener_may_delete_what_it_is_told_of) {
  for (const wchar_t* name : {L"1.dat", L"2.dat", L"3.dat"})
    touch(name);
  struct s_deleting final : i_listen_filenames {
    i_main* main = nullptr;
    int removed = 0;
    void on_file_name(const wchar_t* path) override {
      s_result result;
      removed += main->remove_file(&result, path) == 0;
    }
  } deleting;
  deleting.main = m_main;
  m_main->find_files(folder().c_str(), L"*.dat", &deleting);
  EXPECT_EQ(deleting.removed, 3);
  EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(main_files, remove_file_reports_a_failure_and_leaves_success_untouched) {
  touch(L"a.dat");
  // Success: the file goes, the caller's result stays as it was.
  s_result result{0x41424344u, 7}; // "ABCD" from an earlier call
  EXPECT_EQ(m_main->remove_file(&result, (folder() + L"a.dat").c_str()), 0);
  EXPECT_FALSE(fs::exists(m_dir / "a.dat"));
  EXPECT_EQ(result.code, 0x41424344u);
  EXPECT_EQ(result.detail, 7);

  // A missing file, and a folder (only files are removed).
  fs::create_directory(m_dir / "old.dat");
  for (const wchar_t* name : {L"a.dat", L"old.dat"}) {
    s_result failed;
    EXPECT_EQ(m_main->remove_file(&failed, (folder() + name).c_str()), -1);
    EXPECT_EQ(failed.code, 0x44464D4Fu); // "DFMO"
    EXPECT_EQ(failed.detail, -1);
  }
  EXPECT_TRUE(fs::is_directory(m_dir / "old.dat"));
}
