// The component layer without a display: identifiers as text, the store's
// form, where it lies and who may have written it, and what a ProgID may
// lead a host to load.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/chartbridge/component/class_registry.h"
#include "hosts/chartbridge/component/guid_text.h"
#include "hosts/chartbridge/component/store_file.h"
#include "platform/utf16.h"

using namespace s_core;
using namespace s_core::s_component;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// The same value as CLSID_SndDlg, so the text forms below are the ones the registration writes.
constexpr s_guid sample{0xF47E4EB0, 0xCF5C, 0x4AB0, {0xA0, 0xF3, 0x93, 0x8C, 0xC3, 0x32, 0x8F, 0xB9}};

// A folder of the test's own, with a library-like file in it.
class s_scratch {
public:
  // Named by process id and test name so parallel runs and tests do not collide. Leftovers of an
  // earlier run are removed, and the root is made canonical so it compares equal to the resolved
  // paths that resolve_progid returns.
  s_scratch() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    m_root = fs::temp_directory_path() / ("kvr-component-" + std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(m_root);
    fs::create_directories(m_root);
    m_root = fs::canonical(m_root);
  }
  ~s_scratch() {
    // The error_code overload keeps the destructor from throwing.
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }
  fs::path path(const std::string& name) const { return m_root / name; }
  fs::path write(const std::string& name, const std::string& bytes, fs::perms mode = fs::perms(0644)) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
    // The mode is set explicitly so the umask cannot decide it.
    fs::permissions(path(name), mode);
    return path(name);
  }

private:
  fs::path m_root;
};

std::wstring wide(const fs::path& path) {
  return s_platform::from_utf8(path.string());
}

TEST(component, identifiers_read_and_write_in_one_form) {
  // guid_text writes upper-case hex in braces, while parse_guid also accepts lower case.
  EXPECT_EQ(guid_text(sample), L"{F47E4EB0-CF5C-4AB0-A0F3-938CC3328FB9}");
  s_guid parsed{};
  ASSERT_TRUE(parse_guid(L"{f47e4eb0-cf5c-4ab0-a0f3-938cc3328fb9}", parsed));
  EXPECT_EQ(parsed, sample);
  // Refused: empty, no braces, one digit short, a non-hex digit, a hyphen replaced, and trailing
  // text.
  for (const wchar_t* bad :
       {L"", L"F47E4EB0-CF5C-4AB0-A0F3-938CC3328FB9", L"{F47E4EB0-CF5C-4AB0-A0F3-938CC3328FB}",
        L"{F47E4EB0-CF5C-4AB0-A0F3-938CC3328FBG}", L"{F47E4EB0CCF5C-4AB0-A0F3-938CC3328FB9}",
        L"{F47E4EB0-CF5C-4AB0-A0F3-938CC3328FB9}x"})
    EXPECT_FALSE(parse_guid(bad, parsed)) << s_platform::to_utf8(bad);
}

TEST(component, the_store_keeps_keys_and_values_as_the_registry_does) {
  s_registry_store store;
  ASSERT_TRUE(store.set_value(L"chartbridge.SndDlg.1\\CLSID", L"", L"{A}"));
  ASSERT_TRUE(store.set_value(L"chartbridge.SndDlg\\CLSID", L"", L"{B}"));
  ASSERT_TRUE(store.set_value(L"CLSID\\{A}\\InprocServer32", L"ThreadingModel", L"Apartment"));
  ASSERT_TRUE(store.add_key(L"CLSID\\{A}\\Control"));
  std::wstring value;
  // Key names compare without regard to case.
  ASSERT_TRUE(store.value(L"CHARTBRIDGE.sndDLG\\clsid", L"", value));
  EXPECT_EQ(value, L"{B}");
  EXPECT_TRUE(store.value(L"clsid\\{a}\\inprocserver32", L"threadingmodel", value));
  // Only the named value ThreadingModel exists there, so the key's default value is absent.
  EXPECT_FALSE(store.value(L"CLSID\\{A}\\InprocServer32", L"", value));
  EXPECT_TRUE(store.has_key(L"CLSID\\{A}"));
  // has_key matches whole key parts, not a text prefix.
  EXPECT_FALSE(store.has_key(L"CLSID\\{"));

  // A tree goes whole, and only the tree: "X.1" is not below "X".
  store.remove_tree(L"chartbridge.SndDlg");
  EXPECT_TRUE(store.value(L"chartbridge.SndDlg.1\\CLSID", L"", value));
  EXPECT_FALSE(store.has_key(L"chartbridge.SndDlg"));
  store.remove_tree(L"CLSID\\{A}");
  // Four entries before, minus the SndDlg tree and the two under CLSID\{A}, leaves the one value
  // under "chartbridge.SndDlg.1".
  EXPECT_EQ(store.size(), 1u);

  // Text the file form cannot carry is refused, not written.
  EXPECT_FALSE(store.set_value(L"a\\b", L"", L"two\nlines"));
  EXPECT_FALSE(store.set_value(L"a\\\\b", L"", L"v"));
  EXPECT_FALSE(store.set_value(L"\\a", L"", L"v"));
  EXPECT_FALSE(store.add_key(L""));
  EXPECT_EQ(store.size(), 1u);
}

TEST(component, the_store_file_is_read_strictly) {
  const std::string head = "kvr700-components 1\n";
  s_registry_store store;
  std::wstring error;
  // One line per entry: a key alone names a bare key, otherwise key, tab, value name, tab, value;
  // an empty name is the default value. Non-ASCII text is UTF-8.
  const std::string good = head + "CLSID\\{A}\\Control\nCLSID\\{A}\\InprocServer32\t\t/opt/k/c.so\n"
                                  "CLSID\\{A}\\InprocServer32\tThreadingModel\tApartment\n"
                                  "Caf\xc3\xa9\\x\t\tn\xc3\xa4me\n";
  ASSERT_TRUE(store.parse(good, error)) << s_platform::to_utf8(error);
  // Writing back gives the same bytes, and the four lines are four entries.
  EXPECT_EQ(store.text(), good);
  EXPECT_EQ(store.size(), 4u);

  struct s_case {
    const char* what;
    std::string text;
  };
  // "a repeated value" relies on keys comparing without case: A and a are one key. The last three
  // cases each go one step past a limit.
  const s_case cases[] = {
      {"empty", ""},
      {"another header", "kvr700-components 2\nA\n"},
      {"unended last line", head + "A"},
      {"a value without its name", head + "A\tvalue\n"},
      {"a control character", head + "A\t\tx\x01y\n"},
      {"a carriage return", head + "A\t\tx\r\n"},
      {"an empty part of a key", head + "A\\\\B\t\tx\n"},
      {"a leading separator", head + "\\A\t\tx\n"},
      {"broken UTF-8", head + "A\t\t\xc3\n"},
      {"an overlong form", head + "A\t\t\xc0\xaf\n"},
      {"a surrogate", head + "A\t\t\xed\xa0\x80\n"},
      {"a repeated value", head + "A\t\tx\na\t\ty\n"},
      {"a long line", head + "A\t\t" + std::string(s_registry_store::max_line_bytes, 'x') + "\n"},
      {"too many entries",
       [&] {
         std::string text = head;
         // `<=` makes max_entries + 1 keys, one past the limit.
         for (size_t i = 0; i <= s_registry_store::max_entries; ++i)
           text += "K" + std::to_string(i) + "\n";
         return text;
       }()},
      {"too large", head + std::string(s_registry_store::max_store_bytes, '\n')},
  };
  for (const s_case& c : cases) {
    // A leftover entry is set before each parse, so a size of 0 shows that a refused parse empties
    // the store rather than keeping old contents.
    store.set_value(L"left", L"", L"over");
    EXPECT_FALSE(store.parse(c.text, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(store.size(), 0u) << c.what;
  }
}

TEST(component, only_a_store_nobody_else_may_write_is_read) {
  s_scratch scratch;
  s_registry_store store;
  store.set_value(L"A", L"", L"x");
  std::wstring error;
  // Written for the user only, its folders too.
  const fs::path path = scratch.path("config/kvr700/components");
  // write_store creates the missing folders as well.
  ASSERT_TRUE(write_store(wide(path), store, error)) << s_platform::to_utf8(error);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(path.parent_path()).permissions(), fs::perms::owner_all);
  // Replaced by renaming, nothing left beside it.
  const auto inode = [&] {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
  };
  const auto before = inode();
  store.set_value(L"B", L"", L"y");
  ASSERT_TRUE(write_store(wide(path), store, error));
  EXPECT_NE(inode(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
  s_registry_store read;
  ASSERT_EQ(read_store(wide(path), read, error), e_store_read::ok);
  EXPECT_EQ(read.text(), store.text());

  const std::string text = store.text();
  struct s_case {
    const char* what;
    fs::path file;
    e_store_read result;
  };
  fs::create_symlink(path, scratch.path("linked"));
  // Only who may write matters: a link to a good store is refused, while a file readable by all is
  // accepted.
  const s_case cases[] = {
      {"missing", scratch.path("none"), e_store_read::missing},
      {"a link", scratch.path("linked"), e_store_read::refused},
      {"a folder", scratch.path("config"), e_store_read::refused},
      {"writable by the group", scratch.write("group", text, fs::perms(0660)), e_store_read::refused},
      {"writable by all", scratch.write("all", text, fs::perms(0666)), e_store_read::refused},
      {"malformed", scratch.write("malformed", "kvr700-components 1\nA\t\n"), e_store_read::refused},
      {"readable by all", scratch.write("readable", text, fs::perms(0644)), e_store_read::ok},
  };
  for (const s_case& c : cases) {
    error.clear();
    EXPECT_EQ(read_store(wide(c.file), read, error), c.result) << c.what;
    if (c.result == e_store_read::refused) {
      EXPECT_FALSE(error.empty()) << c.what;
    }
  }
  // Only root can hand a file to another owner, so this case runs only as root.
  if (::geteuid() == 0) {
    // Another user's store (nobody's): refused even when it looks right.
    const fs::path foreign = scratch.write("foreign", text, fs::perms(0600));
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_EQ(read_store(wide(foreign), read, error), e_store_read::refused);
  }
}

TEST(component, the_store_lies_in_the_users_configuration_folder) {
  const char* saved_config = std::getenv("XDG_CONFIG_HOME");
  const char* saved_home = std::getenv("HOME");
  // Copied, because setenv may invalidate the pointers getenv returned; restored at the end so
  // later tests see the original environment.
  const std::string config = saved_config ? saved_config : "", home = saved_home ? saved_home : "";
  ::setenv("HOME", "/home/skipper", 1);
  ::setenv("XDG_CONFIG_HOME", "/srv/conf", 1);
  EXPECT_EQ(default_store_path(), L"/srv/conf/kvr700/components");
  // A relative setting is not a folder anyone meant.
  ::setenv("XDG_CONFIG_HOME", "conf", 1);
  // A relative XDG_CONFIG_HOME is ignored and HOME/.config is used, the same as when it is unset.
  EXPECT_EQ(default_store_path(), L"/home/skipper/.config/kvr700/components");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(default_store_path(), L"/home/skipper/.config/kvr700/components");
  saved_config ? ::setenv("XDG_CONFIG_HOME", config.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
  saved_home ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
}

TEST(component, a_progid_leads_only_to_a_library_file_nobody_else_may_write) {
  s_scratch scratch;
  // Mode 0755: only the owner may write, as a library must be to be found.
  const fs::path library = scratch.write("control.so", "ELF", fs::perms(0755));
  fs::create_directories(scratch.path("sub"));
  fs::create_symlink(library, scratch.path("linked.so"));
  const s_guid clsid = sample;
  const std::wstring class_key = L"CLSID\\" + guid_text(clsid);

  struct s_case {
    const char* what;
    std::wstring progid;
    std::wstring library;
    bool found;
  };
  // Only an absolute, canonical path to a regular file nobody else may write is accepted: "a way
  // round" resolves to the same file and is still refused.
  const s_case cases[] = {
      {"its own file", L"chartbridge.SndDlg", wide(library), true},
      {"a relative path", L"chartbridge.SndDlg", L"control.so", false},
      {"a way round", L"chartbridge.SndDlg", wide(scratch.path("sub/../control.so")), false},
      {"a link", L"chartbridge.SndDlg", wide(scratch.path("linked.so")), false},
      {"a missing file", L"chartbridge.SndDlg", wide(scratch.path("gone.so")), false},
      {"a folder", L"chartbridge.SndDlg", wide(scratch.path("sub")), false},
      {"writable by others", L"chartbridge.SndDlg", wide(scratch.write("open.so", "ELF", fs::perms(0777))),
       false},
      {"not a ProgID", L"../chartbridge", wide(library), false},
      {"not registered", L"other.Control", wide(library), false},
  };
  for (const s_case& c : cases) {
    // A fresh store per case, so only its InprocServer32 path differs.
    s_registry_store store;
    store.set_value(L"chartbridge.SndDlg\\CLSID", L"", guid_text(clsid));
    store.set_value(class_key + L"\\InprocServer32", L"", c.library);
    s_class_location location;
    std::wstring error;
    EXPECT_EQ(resolve_progid(store, c.progid, location, error), c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(location.clsid, clsid);
      EXPECT_EQ(location.library, wide(library));
    } else {
      EXPECT_FALSE(error.empty()) << c.what;
    }
  }

  // A class without its server, and a ProgID whose class is no identifier.
  s_registry_store store;
  store.set_value(L"a.B\\CLSID", L"", guid_text(clsid));
  // The class value is not an identifier text, so parse_guid refuses it before any library is
  // looked up.
  store.set_value(L"c.D\\CLSID", L"", L"chartbridge");
  s_class_location location;
  std::wstring error;
  EXPECT_FALSE(resolve_progid(store, L"a.B", location, error));
  EXPECT_THAT(s_platform::to_utf8(error), HasSubstr("has no library"));
  EXPECT_FALSE(resolve_progid(store, L"c.D", location, error));
}

} // namespace
