// The service-password file sp.dat: its bytes, what reads back from damaged
// files, and how it is written.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/utf16.h"
#include "rigtune/core/service_password.h"
#include "rigtune/pages/password_dialogs.h"
#include "rigtune/tests/core/permissions_apply.h"
#include "rigtune/tests/core/rigtune_fixture.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;

namespace {

// Filler from a counter, so a file's bytes are known in advance.
t_random_source counting(uint32_t start) {
  return [n = start]() mutable { return n++ * 2654435761u; };
}

std::vector<uint8_t> bytes_of(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void put_bytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// "Trawl-7" written with the counting filler from 1. Every utility and
// display program must keep reading files like it.
const std::vector<uint8_t> golden = {
    0x53, 0x50, 0x53, 0x01, 0xC9, 0x77, 0x02, 0xF3, 0xE5, 0xCD, 0x52, 0xBE, 0x0D, 0xB6, 0x0D,
    0x07, 0x79, 0xFE, 0x23, 0x32, 0xEA, 0x5F, 0x5A, 0xB7, 0x44, 0x39, 0x8C, 0xCC, 0x59, 0xD6,
    0x9A, 0x37, 0xE4, 0xAC, 0x4C, 0x82, 0x8C, 0x2B, 0xB1, 0xD2, 0x2A, 0x85, 0x88, 0x40, 0xCB,
    0xBE, 0x39, 0x94, 0xA1, 0x5E, 0xA3, 0xED, 0x38, 0xB7, 0x28, 0xE5, 0x28, 0xC3, 0x76, 0x8E,
    0x16, 0xF2, 0x57, 0xA4, 0x20, 0x96, 0x4B, 0xE5, 0x5A, 0xC3, 0x17, 0x8E, 0x61, 0xF2, 0x3B,
    0xA4, 0x0D, 0x96, 0x7C, 0xE5, 0x5A, 0xC3, 0x17, 0x8E, 0x61, 0xF2, 0x3B, 0xA4, 0x0D, 0x96,
    0x7C, 0xE5, 0x09, 0x3A, 0xF2, 0x18, 0xE3, 0x9C, 0x24, 0xAF, 0xE1, 0x0B, 0xF5, 0xDF, 0x7C,
    0xD1, 0xAF, 0x2A, 0xF1, 0xB3, 0x16, 0x77, 0xB2, 0x3D, 0x20, 0xAD, 0xB4, 0x19, 0xD1, 0xF9,
};

class service_password : public testing::Test {
protected:
  std::wstring file() const { return s_platform::from_utf8(m_folder.path("sp.dat").string()); }

  s_password_store load(const std::wstring& factory = factory_service_password) const {
    s_password_store store;
    password_store_load(file(), factory, store);
    return store;
  }

  s_program_folder m_folder{"rigtune-tests"};
};

} // namespace

TEST_F(service_password, golden_bytes) {
  s_password_store store = load();
  store.password = L"Trawl-7";
  ASSERT_TRUE(password_store_save(store, counting(1)));
  const std::vector<uint8_t> written = bytes_of(m_folder.path("sp.dat"));
  EXPECT_EQ(written, golden);

  // The layout, read with the key: filler, the password's UTF-16LE units at
  // 34, 24 zero bytes, filler.
  ASSERT_EQ(written.size(), 120u);
  EXPECT_THAT(std::vector<uint8_t>(written.begin(), written.begin() + 4),
              testing::ElementsAre('S', 'P', 'S', 1));
  std::array<uint8_t, 100> payload;
  std::copy(written.begin() + 20, written.end(), payload.begin());
  xor_scramble(payload.data(), service_password_key, payload.size());
  const std::u16string units = u"Trawl-7";
  for (size_t i = 0; i < payload.size(); ++i) {
    const size_t at = i - 34;
    if (i >= 34 && at < 2 * units.size())
      EXPECT_EQ(payload[i], uint8_t(units[at / 2] >> (8 * (at % 2)))) << i;
    else if (i >= 34 && at < 2 * units.size() + 24)
      EXPECT_EQ(payload[i], 0) << i;
    else
      EXPECT_TRUE(payload[i] >= 10 && payload[i] <= 254) << i;
  }
  EXPECT_EQ(load().password, L"Trawl-7");
}

// Whatever is wrong with the file, the factory default applies, and the
// store is not in step, so it is written at exit.
TEST_F(service_password, damaged_files_give_the_factory_default) {
  const auto altered = [](size_t at) {
    std::vector<uint8_t> b = golden;
    b[at] ^= 0x01;
    return b;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"short", std::vector<uint8_t>(golden.begin(), golden.begin() + 19)},
      {"foreign magic", altered(3)},
      {"digest", altered(4)},
      {"payload byte", altered(60)},
      {"cut", std::vector<uint8_t>(golden.begin(), golden.end() - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put_bytes(m_folder.path("sp.dat"), c.bytes);
    const s_password_store store = load();
    EXPECT_EQ(store.password, L"quorle");
    EXPECT_EQ(store.in_step, 0);
  }
  std::filesystem::remove(m_folder.path("sp.dat"));
  EXPECT_EQ(load().password, L"quorle");
  // The factory default is a setting: another one applies as well.
  EXPECT_EQ(load(L"harbour").password, L"harbour");
  // A valid container with a payload of another size is not a password file.
  ASSERT_EQ(write_md5_file(golden.data(), 99, file().c_str(), service_password_magic), md5_valid);
  EXPECT_EQ(load().password, L"quorle");

  put_bytes(m_folder.path("sp.dat"), golden);
  const s_password_store valid = load();
  EXPECT_EQ(valid.password, L"Trawl-7");
  EXPECT_EQ(valid.in_step, 1);
}

// A changed password reaches the file at once, readable by the group of the
// program folder (another account of the installation runs the display
// program) and by nobody else.
TEST_F(service_password, a_change_is_written_at_once) {
  s_password_store store = load();
  ASSERT_TRUE(password_store_change(store, L"net"));
  EXPECT_EQ(store.in_step, 1);
  struct stat st {
  }, folder{};
  ASSERT_EQ(::stat(m_folder.path("sp.dat").c_str(), &st), 0);
  ASSERT_EQ(::stat(m_folder.path("").c_str(), &folder), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_gid, folder.st_gid);
  EXPECT_EQ(st.st_size, 120);
  EXPECT_EQ(load().password, L"net");
  // Whatever the umask says.
  const mode_t umask_before = ::umask(077);
  ASSERT_TRUE(password_store_change(store, L"net2"));
  ::umask(umask_before);
  ASSERT_EQ(::stat(m_folder.path("sp.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // Twelve units are kept whole; more are cut, never inside a pair.
  const struct {
    const wchar_t* given;
    const wchar_t* kept;
  } cases[] = {
      {L"Twelve-chars", L"Twelve-chars"},
      {L"Thirteen-char", L"Thirteen-cha"},
      {L"Eleven-char\U0001F41F", L"Eleven-char"},
      {L"Ten-chars\U0001F41F!!", L"Ten-chars\U0001F41F!"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(password_store_change(store, c.given));
    EXPECT_EQ(store.password, c.kept);
    EXPECT_EQ(load().password, c.kept);
  }
}

TEST_F(service_password, any_filler_reads_back_the_same_password) {
  s_password_store store = load();
  store.password = L"kapitan";
  ASSERT_TRUE(password_store_save(store, counting(5)));
  const std::vector<uint8_t> first = bytes_of(m_folder.path("sp.dat"));
  ASSERT_TRUE(password_store_save(store, system_random));
  EXPECT_NE(bytes_of(m_folder.path("sp.dat")), first);
  EXPECT_EQ(load().password, L"kapitan");
}

// A change that cannot be written is refused: the old password stays in
// force, in memory as on disk.
TEST_F(service_password, a_change_that_cannot_be_written_keeps_the_old_password) {
  s_log_capture log;
  s_password_store store = load();
  ASSERT_TRUE(password_store_change(store, L"anchor"));
  store.file_path = s_platform::from_utf8(m_folder.path("gone/sp.dat").string());
  std::wstring error;
  EXPECT_FALSE(password_store_change(store, L"mooring", system_random, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(store.password, L"anchor");
  EXPECT_EQ(store.in_step, 1);
  EXPECT_EQ(load().password, L"anchor");
  EXPECT_THAT(log.messages(),
              testing::ElementsAre(testing::HasSubstr("Cannot write the service password file")));
}

// A file that is there but cannot be read holds a password nobody here knows:
// the store accepts none (the factory default least of all), says why in
// the log, and never writes over it.
TEST_F(service_password, a_file_that_cannot_be_read_refuses_every_password) {
  struct s_case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  };
  const s_case cases[] = {
      {"a folder in its place", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
      {"another account's file",
       [](const std::filesystem::path& p) {
         put_bytes(p, golden);
         std::filesystem::permissions(p, std::filesystem::perms::none);
       }},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(m_folder.path("sp.dat"));
    c.make(m_folder.path("sp.dat"));
    s_log_capture log;
    s_password_store store;
    {
      const s_permissions_apply as_an_account;
      store = load();
      EXPECT_FALSE(password_store_save(store));
      EXPECT_FALSE(password_store_change(store, L"anchor"));
    }
    EXPECT_FALSE(store.read_error.empty());
    EXPECT_EQ(store.in_step, 0);
    EXPECT_THAT(log.lines(), testing::Contains(testing::AllOf(
                                 testing::HasSubstr("|-ERROR-|"),
                                 testing::HasSubstr("Cannot read the service password file"))));
    if (std::filesystem::is_regular_file(m_folder.path("sp.dat"))) {
      EXPECT_EQ(bytes_of(m_folder.path("sp.dat")), golden);
    }
  }
}

// Whatever the installer types as a new password (letters, and characters
// such as emoji that take two units of the file), the change dialog either
// refuses it or the next start's prompt takes exactly that password and
// nothing else: no change locks the installer out.
RC_GTEST_FIXTURE_PROP(service_password, a_password_the_dialog_takes_opens_the_next_start, ()) {
  // The edit itself takes at most 12 characters.
  const auto chars = *rc::gen::container<std::vector<wchar_t>>(
      size_t(*rc::gen::inRange(0, 13)),
      rc::gen::element(L'a', L'Z', L'7', L'-', L'\u00e9', L'\u044f', wchar_t(0x1F600), wchar_t(0x1F41F)));
  const std::wstring typed(chars.begin(), chars.end());
  RC_LOG() << "new password: " << s_platform::to_utf8(typed) << " (" << typed.size() << " characters)\n";
  s_change_password_dialog dialog(L"quorle");
  s_fake_view view(&dialog);
  dialog.open(view);
  view.type(s_change_password_dialog::id_old, L"quorle");
  view.type(s_change_password_dialog::id_new, typed);
  // The file's 12 units: a character beyond the basic plane takes two.
  size_t units = 0;
  for (wchar_t c : typed)
    units += c > 0xFFFF ? 2 : 1;
  const bool fits = typed.size() >= 3 && units <= 12;
  const bool taken = view.ok();
  RC_LOG() << (taken ? "taken" : "refused: " + s_platform::to_utf8(view.messages_text().at(0))) << "\n";
  RC_ASSERT(taken == fits);
  if (!taken)
    return; // the old password stays, as the prompt knows it
  RC_ASSERT(view.messages_text().empty());
  s_password_store store = load();
  store.password = dialog.new_password();
  RC_ASSERT(password_store_save(store));
  const std::wstring next = load(L"factory").password;
  RC_LOG() << "the next start expects: " << s_platform::to_utf8(next) << "\n";
  RC_ASSERT(next == typed);
}
