/*
 * Tests the checksummed container: MD5 over known inputs, the written layout, read results over a
 * table of damaged copies, keeping the old file when a write fails, and plain failure codes when
 * MD5 is unavailable. Each file has a 4-byte magic, a 16-byte digest and then the payload. The
 * digest is taken over the whole file with its own slot zeroed. Each test uses the fixture's
 * private folder.
 */
#include <openssl/evp.h>

#include <filesystem>

#include "profile/md5_file.h"
#include "profile/tests/profile_fixture.h"

using namespace s_core;
using s_core::s_test::s_size_limit;
namespace fs = std::filesystem;

namespace {

// Lowercase hex, high nibble first; for example, the byte 0x9e becomes "9e".
std::string hex(const t_md5_digest& d) {
  std::string out;
  for (uint8_t b : d) {
    out += "0123456789abcdef"[b >> 4];
    out += "0123456789abcdef"[b & 15];
  }
  return out;
}

using md5_file = profile_fixture;

} // namespace

TEST(md5, rfc1321_vectors) {
  EXPECT_EQ(hex(*md5_of_buffer("", 0)), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(hex(*md5_of_buffer("abc", 3)), "900150983cd24fb0d6963f7d28e17f72");
  const std::string digits =
      "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
  // Eighty bytes exceed one 64-byte MD5 block, so this case hashes across a block boundary.
  EXPECT_EQ(hex(*md5_of_buffer(digits.data(), digits.size())), "57edf4a22be3c955ac49da2e2107b67a");
}

TEST_F(md5_file, written_layout) {
  const std::string body = "payload bytes";
  ASSERT_EQ(write_md5_file(body.data(), body.size(), path("p.dat").c_str(), profile_magic), md5_valid);
  std::string file = get(path("p.dat"));
  ASSERT_EQ(file.size(), 20 + body.size());
  EXPECT_EQ(file.substr(0, 4), std::string("SPU\x02", 4));
  EXPECT_EQ(file.substr(20), body);
  const std::string digest = file.substr(4, 16);
  // Zeroing the digest slot and hashing again must reproduce the stored digest.
  std::fill(file.begin() + 4, file.begin() + 20, '\0');
  const t_md5_digest expected = *md5_of_buffer(file.data(), file.size());
  EXPECT_EQ(digest, std::string(expected.begin(), expected.end()));
  // Only owner read and write may be set, with no group or other bits.
  EXPECT_EQ(fs::status(path("p.dat")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(md5_file, reading_over_a_table_of_damage) {
  const std::string body = "0123456789";
  const std::wstring good = path("good.dat");
  ASSERT_EQ(write_md5_file(body.data(), body.size(), good.c_str(), profile_magic), md5_valid);
  const std::string valid = get(good);
  std::wstring empty_payload = path("empty.dat");
  ASSERT_EQ(write_md5_file(nullptr, 0, empty_payload.c_str(), profile_magic), md5_valid);

  struct row {
    const char* what;
    std::string bytes;
    int expected;
  };
  // Toggling the lowest bit changes exactly one byte, so each row tests a single position.
  const auto flipped = [&](size_t at) {
    std::string s = valid;
    s[at] = char(s[at] ^ 0x01);
    return s;
  };
  // Offset 3 lies in the magic, offsets 4 and 19 are the ends of the digest, and offset 25 is in
  // the payload. Cutting or padding the file also changes the digest, so its length is covered
  // too.
  const row rows[] = {
      {"valid", valid, md5_valid},
      {"exactly 20 bytes", get(empty_payload), md5_valid},
      {"19 bytes", valid.substr(0, 19), md5_too_short},
      {"empty", "", md5_too_short},
      {"magic byte", flipped(3), md5_bad_form},
      {"digest byte", flipped(4), md5_bad_digest},
      {"last digest byte", flipped(19), md5_bad_digest},
      {"payload byte", flipped(25), md5_bad_digest},
      {"cut short", valid.substr(0, valid.size() - 1), md5_bad_digest},
      {"padded", valid + '\0', md5_bad_digest},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    put(path("t.dat"), r.bytes);
    // The payload starts out non-empty, so a valid read must replace its contents rather than
    // append to them.
    std::vector<uint8_t> payload = {1, 2, 3};
    EXPECT_EQ(read_md5_file(path("t.dat").c_str(), profile_magic, payload), r.expected);
    if (r.expected == md5_valid) {
      EXPECT_EQ(std::string(payload.begin(), payload.end()), r.bytes.substr(20));
    }
  }

  std::vector<uint8_t> payload;
  // The same valid file checked against another magic is a bad form, not a bad digest.
  EXPECT_EQ(read_md5_file(good.c_str(), service_password_magic, payload), md5_bad_form);
  EXPECT_EQ(read_md5_file(path("missing.dat").c_str(), profile_magic, payload), md5_cannot_open);
  // A file too large to be a profile is not read into memory.
  fs::resize_file(fs::path(good), max_md5_file_size + 1);
  // One byte past the size limit is refused by its size alone.
  EXPECT_EQ(read_md5_file(good.c_str(), profile_magic, payload), md5_bad_form);
}

TEST_F(md5_file, failed_write_leaves_the_old_file) {
  const std::wstring p = path("profile.dat");
  ASSERT_EQ(write_md5_file("old", 3, p.c_str(), profile_magic), md5_valid);
  const std::string old = get(p);
  const std::string big(4096, 'x');
  {
    s_size_limit full_disk(1024);
    EXPECT_EQ(write_md5_file(big.data(), big.size(), p.c_str(), profile_magic), md5_cannot_open);
  }
  EXPECT_EQ(get(p), old);
  // The folder still holds only the old file, so the failed write left nothing behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), {}), 1);
  EXPECT_EQ(write_md5_file("x", 1, path("no/such/folder.dat").c_str(), profile_magic), md5_cannot_open);
}

TEST_F(md5_file, without_md5_containers_fail_instead_of_throwing) {
  ASSERT_EQ(write_md5_file("x", 1, path("p.dat").c_str(), profile_magic), md5_valid);
  const std::string before = get(path("p.dat"));
  // As on a system whose crypto library offers only FIPS algorithms.
  ASSERT_EQ(EVP_default_properties_enable_fips(nullptr, 1), 1);
  std::vector<uint8_t> payload;
  const bool no_md5 = !md5_of_buffer("abc", 3).has_value();
  const int written = write_md5_file("y", 1, path("p.dat").c_str(), profile_magic);
  const int read = read_md5_file(path("p.dat").c_str(), profile_magic, payload);
  // FIPS mode is turned off before any expectation, so the last read, and any later test, has MD5
  // again.
  EVP_default_properties_enable_fips(nullptr, 0);
  EXPECT_TRUE(no_md5);
  EXPECT_EQ(written, md5_cannot_open);
  EXPECT_EQ(read, md5_cannot_open);
  EXPECT_EQ(get(path("p.dat")), before);
  // The file survived untouched and reads as valid once MD5 is back.
  EXPECT_EQ(read_md5_file(path("p.dat").c_str(), profile_magic, payload), md5_valid);
}
