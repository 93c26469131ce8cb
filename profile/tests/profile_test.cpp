#include <filesystem>

#include "profile/md5_file.h"
#include "profile/profile_payload.h"
#include "profile/s_profile.h"
#include "profile/tests/profile_fixture.h"
#include "shared/fourcc.h"
#include "shared/i_profile.h"

using namespace s_core;
using s_core::s_test::s_size_limit;
namespace fs = std::filesystem;

namespace {

// A store as the factory makes it, or one whose verifiers take little work.
struct s_profile_ptr {
  s_profile_ptr() : p(create_profile_object()) {}
  explicit s_profile_ptr(uint32_t rounds) : p(new s_profile(rounds)) {}
  ~s_profile_ptr() { p->release(); }
  i_profile* operator->() const { return p; }
  i_profile* p;
};

// Verifiers made in tests take a thousandth of the real work.
constexpr uint32_t test_rounds = 310;

std::string code_text(const s_result& r) {
  return r.code ? fourcc_text(r.code) : "ok";
}

class profile : public profile_fixture {
protected:
  s_result save(const std::wstring& p, const wchar_t* password, const std::string& blob) {
    s_result r;
    m_store->save(&r, p.c_str(), password, blob.data(), int(blob.size()));
    return r;
  }
  s_result check(const std::wstring& p, const wchar_t* password) {
    s_result r;
    m_store->check_password(&r, p.c_str(), password);
    return r;
  }
  s_result load(const std::wstring& p, std::string* blob = nullptr) {
    s_result r;
    void* data = nullptr;
    int size = -1;
    m_store->load(&r, p.c_str(), &data, &size);
    if (r.ok() && blob) {
      EXPECT_EQ(data == nullptr, size == 0);
      *blob = std::string(static_cast<const char*>(data), size_t(size));
    }
    return r;
  }
  // A profile file with any payload, as another writer might leave it.
  void put_payload(const std::wstring& p, const std::vector<uint8_t>& payload) {
    ASSERT_EQ(write_md5_file(payload.data(), payload.size(), p.c_str(), profile_magic), md5_valid);
  }

  s_profile_ptr m_store{test_rounds};
};

std::vector<uint8_t> tagged(std::vector<uint8_t> rest) {
  std::vector<uint8_t> out(profile_tag.size() + rest.size());
  std::copy(profile_tag.begin(), profile_tag.end(), out.begin());
  std::copy(rest.begin(), rest.end(), out.begin() + profile_tag.size());
  return out;
}

} // namespace

TEST_F(profile, blob_round_trip_and_empty_blob) {
  const std::string blob("settings\0with\xff bytes", 20);
  EXPECT_EQ(code_text(save(path("profile.dat"), L"", blob)), "ok");
  std::string back;
  EXPECT_EQ(code_text(load(path("profile.dat"), &back)), "ok");
  EXPECT_EQ(back, blob);
  EXPECT_EQ(fs::status(path("profile.dat")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  EXPECT_EQ(code_text(save(path("empty.dat"), L"", "")), "ok");
  s_result r;
  void* data = &r;
  int size = -1;
  m_store->load(&r, path("empty.dat").c_str(), &data, &size);
  EXPECT_EQ(code_text(r), "ok");
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0);

  // The payload is the tag, an empty text, the size and the bytes.
  const std::string file = get(path("profile.dat"));
  EXPECT_EQ(file.substr(20, 16), std::string(profile_tag.begin(), profile_tag.end()));
  EXPECT_EQ(file.substr(36), std::string("\0\0\0\0\0\0\x14\0\0\0", 10) + blob);
}

TEST_F(profile, failure_codes) {
  ASSERT_EQ(code_text(save(path("good.dat"), L"", "blob")), "ok");
  const std::string good = get(path("good.dat"));
  const auto with_byte = [&](size_t at) {
    std::string s = good;
    s[at] = char(s[at] + 1);
    return s;
  };
  ASSERT_EQ(write_md5_file(nullptr, 0, path("bare.dat").c_str(), profile_magic), md5_valid);
  const std::string service(100, 'x');
  ASSERT_EQ(write_md5_file(service.data(), service.size(), path("sp.dat").c_str(), service_password_magic),
            md5_valid);
  struct row {
    const char* what;
    std::string bytes; // empty: the file is missing
    const char* code;
  };
  const row rows[] = {
      {"missing", "", "PFCO"},
      {"19 bytes", good.substr(0, 19), "PFAF"},
      {"empty payload", get(path("bare.dat")), "UVPF"},
      {"service-password file", get(path("sp.dat")), "UVPF"},
      {"magic", with_byte(0), "UVPF"},
      {"digest", with_byte(10), "HPFF"},
      {"payload", with_byte(good.size() - 1), "HPFF"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    fs::remove(fs::path(path("t.dat")));
    if (!r.bytes.empty())
      put(path("t.dat"), r.bytes);
    const s_result loaded = load(path("t.dat"));
    EXPECT_EQ(code_text(loaded), r.code);
    EXPECT_EQ(loaded.detail, 0);
    EXPECT_EQ(code_text(check(path("t.dat"), L"any")), r.code);
  }
}

TEST_F(profile, sizes_past_the_payload_are_refused_without_allocation) {
  const std::vector<std::vector<uint8_t>> payloads = {
      tagged({0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), // blob of 4 GiB - 1 announced
      tagged({0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 'a', 'b'}),   // blob of 5 announced, 2 present
      tagged({0, 0, 0, 0, 0, 0, 1, 0}),                   // blob size cut off
      tagged({0xF0, 0xFF, 0xFF, 0xFF, 'a', 0}),           // text of 4 GiB announced
      tagged({4, 0, 0, 0, 'a', 0, 'b', 0}),               // text without its terminator
      tagged({0, 0}),                                     // text count cut off
      {0xCD, 0xBF, 0x3D},                                 // tag cut off
      tagged({}),                                         // nothing after the tag
  };
  for (size_t i = 0; i < payloads.size(); ++i) {
    SCOPED_TRACE(i);
    put_payload(path("t.dat"), payloads[i]);
    EXPECT_EQ(code_text(load(path("t.dat"))), "UVPF");
  }
  // The password check reads no blob: a bad blob does not matter to it.
  put_payload(path("t.dat"), payloads[0]);
  EXPECT_EQ(code_text(check(path("t.dat"), L"x")), "ok");
}

TEST_F(profile, password_matrix) {
  // What protects the file: nothing, a verifier of "A", or "A" in clear as
  // earlier versions stored it.
  enum e_file { none, verifier, legacy };
  struct row {
    e_file file;
    const wchar_t* given;
    const char* code;
  };
  const row rows[] = {
      {none, L"", "ok"},       {none, L"B", "ok"},       {verifier, L"A", "ok"}, {verifier, L"B", "PPNC"},
      {verifier, L"", "PPNC"}, {verifier, L"a", "PPNC"}, {legacy, L"A", "ok"},   {legacy, L"B", "PPNC"},
      {legacy, L"", "PPNC"},   {legacy, L"AA", "PPNC"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "file " << r.file << " given " << r.given);
    const std::wstring p = path("p.dat");
    fs::remove(fs::path(p));
    if (r.file == legacy)
      put_payload(p, write_profile_payload(L"A", reinterpret_cast<const uint8_t*>("old"), 3));
    else
      ASSERT_EQ(code_text(save(p, r.file == verifier ? L"A" : L"", "old")), "ok");
    const std::string before = get(p);

    EXPECT_EQ(code_text(check(p, r.given)), r.code);
    s_result result;
    m_store->check_password2(&result, p.c_str(), r.given);
    EXPECT_EQ(code_text(result), r.code);
    result.clear();
    m_store->check_password_ex(&result, p.c_str(), L"unused", r.given);
    EXPECT_EQ(code_text(result), r.code);

    EXPECT_EQ(code_text(save(p, r.given, "new")), r.code);
    std::string blob;
    ASSERT_EQ(code_text(load(p, &blob)), "ok");
    if (std::string(r.code) == "PPNC") {
      EXPECT_EQ(get(p), before); // byte for byte
      EXPECT_EQ(blob, "old");
    } else {
      EXPECT_EQ(blob, "new");
      // Now protected by the password just given, and only by it.
      EXPECT_EQ(code_text(check(p, r.given)), "ok");
      if (*r.given) {
        EXPECT_EQ(code_text(check(p, L"other")), "PPNC");
      }
    }
  }
}

TEST_F(profile, the_password_is_never_stored) {
  const wchar_t* password = L"s3cr\x451t";
  {
    // The factory's store does the full work.
    s_profile_ptr real;
    s_result r;
    real->save(&r, path("real.dat").c_str(), password, "blob", 4);
    ASSERT_EQ(code_text(r), "ok");
    EXPECT_NE(get(path("real.dat"))
                  .find(std::string("$\0"
                                    "3\0"
                                    "1\0"
                                    "0\0"
                                    "0\0"
                                    "0\0"
                                    "0\0"
                                    "$\0",
                                    16)),
              std::string::npos);
    real->check_password(&r, path("real.dat").c_str(), password);
    EXPECT_EQ(code_text(r), "ok");
  }
  ASSERT_EQ(code_text(save(path("p.dat"), password, "blob")), "ok");
  ASSERT_EQ(code_text(save(path("q.dat"), password, "blob")), "ok");
  const std::string p = get(path("p.dat")), q = get(path("q.dat"));
  EXPECT_EQ(p.find("s3cr"), std::string::npos);
  EXPECT_EQ(p.find(std::string("s\0"
                               "3\0c\0r\0",
                               8)),
            std::string::npos);
  EXPECT_NE(p.find(std::string("$\0p\0b\0k\0d\0f\0", 12)), std::string::npos); // the verifier's marker
  EXPECT_NE(p, q);                                                             // a fresh salt each time

  // A file from an earlier version, still in clear, is rewritten as a verifier.
  put_payload(path("old.dat"), write_profile_payload(L"A", nullptr, 0));
  ASSERT_EQ(code_text(save(path("old.dat"), L"A", "blob")), "ok");
  EXPECT_EQ(get(path("old.dat")).find(std::string("\x02\0\0\0A\0", 6)), std::string::npos);
  EXPECT_EQ(code_text(check(path("old.dat"), L"A")), "ok");
}

TEST_F(profile, damaged_or_foreign_files_are_replaced_by_save) {
  put(path("p.dat"), "garbage that is no profile at all");
  EXPECT_EQ(code_text(save(path("p.dat"), L"pw", "blob")), "ok");
  std::string blob;
  EXPECT_EQ(code_text(load(path("p.dat"), &blob)), "ok");
  EXPECT_EQ(blob, "blob");
  EXPECT_EQ(code_text(save(path("new.dat"), L"", "x")), "ok"); // a missing file is created
}

TEST_F(profile, failed_save_keeps_the_old_file_and_reports_it) {
  ASSERT_EQ(code_text(save(path("p.dat"), L"", "old")), "ok");
  const std::string old = get(path("p.dat"));
  {
    s_size_limit full_disk(64);
    EXPECT_EQ(code_text(save(path("p.dat"), L"", std::string(4096, 'n'))), "PFCO");
  }
  EXPECT_EQ(get(path("p.dat")), old);
  EXPECT_EQ(code_text(save(path("no/folder/p.dat"), L"", "x")), "PFCO");
  s_result r;
  m_store->save(&r, path("p.dat").c_str(), L"", nullptr, -1);
  EXPECT_EQ(code_text(r), "PFCO");
  EXPECT_EQ(get(path("p.dat")), old);
  // Too large a blob is refused before anything is built from it: the one
  // byte given is all there is to read.
  const char one = 'x';
  for (int size : {int(max_md5_payload_size), int(max_md5_payload_size) - 20, 0x7FFFFFFF}) {
    SCOPED_TRACE(size);
    r.clear();
    m_store->save(&r, path("p.dat").c_str(), L"", &one, size);
    EXPECT_EQ(code_text(r), "PFCO");
  }
  EXPECT_EQ(get(path("p.dat")), old);
}

TEST_F(profile, a_failed_load_hands_out_nothing) {
  ASSERT_EQ(code_text(save(path("p.dat"), L"", "blob")), "ok");
  s_result r;
  void* data = nullptr;
  int size = 0;
  m_store->load(&r, path("p.dat").c_str(), &data, &size);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(size, 4);
  void* const marker = &r;
  data = marker;
  m_store->load(&r, path("missing.dat").c_str(), &data, &size);
  EXPECT_EQ(code_text(r), "PFCO");
  EXPECT_EQ(data, marker); // untouched; the earlier blob is gone with the load
}
