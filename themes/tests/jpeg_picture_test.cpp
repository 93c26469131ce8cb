// JPEG files as pictures: the load's error codes, what a loaded picture
// holds, the quality-75 tables of a saved one, and saves that fail.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "shared/i_bitmap.h"
#include "tests/support/log_capture.h"
#include "tests/support/size_limit.h"
#include "themes/pictures/jpeg_codec.h"
#include "themes/pictures/picture_file.h"
#include "themes/pictures/s_bitmap_resource.h"
#include "themes/tests/jpeg_fixtures.h"

using namespace s_core;
using namespace s_core::s_resources;
using namespace s_core::s_test;
namespace fs = std::filesystem;

namespace {

// Channels are widened to int so that the differences in near can go negative.
struct s_int_rgb {
  int r, g, b;
};

class themes_jpeg : public ::testing::Test {
protected:
  // Each test gets its own folder, named by process id and a per-process counter, so parallel
  // processes and consecutive tests never share files. The destructor removes the folder.
  themes_jpeg() {
    static int serial = 0;
    m_dir = fs::temp_directory_path() /
            ("kvr-jpeg-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(m_dir);
  }
  ~themes_jpeg() override { fs::remove_all(m_dir); }

  // Writes the bytes unchanged; an empty vector still creates an empty file.
  fs::path write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = m_dir / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }

  static std::vector<uint8_t> read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Lists the file names in the test folder, so a test can check that a failed save left nothing
  // else behind.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(m_dir))
      out.push_back(e.path().filename().string());
    return out;
  }

  fs::path m_dir;
  s_log_capture m_log;
};

s_int_rgb pixel(i_bitmap_resource* picture, int x, int y) {
  // Reads one pixel through the picture's platform bitmap, so the test checks what a drawing would
  // use.
  const s_platform::s_rgb p = picture->hbitmap()->pixel(x, y);
  return {p.r, p.g, p.b};
}

::testing::AssertionResult near(const s_int_rgb& got, const s_int_rgb& want, int tolerance) {
  // Each channel is checked on its own against the tolerance. The failure message prints both
  // triples so a colour shift can be seen.
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.r << ", " << got.g << ", " << got.b << ") is not near ("
                                       << want.r << ", " << want.g << ", " << want.b << ")";
}

// The quadrants of the fixture pictures, sampled away from their borders.
void expect_quadrants(i_bitmap_resource* picture) {
  // Samples at one and three quarters of each side, the centres of the quadrants, away from the
  // colour edges that compression blurs. For 64 x 48 these are (16, 12), (48, 12), (16, 36) and
  // (48, 36).
  const int w = picture->width(), h = picture->height();
  EXPECT_TRUE(near(pixel(picture, w / 4, h / 4), {255, 0, 0}, 8));
  EXPECT_TRUE(near(pixel(picture, 3 * w / 4, h / 4), {0, 255, 0}, 8));
  EXPECT_TRUE(near(pixel(picture, w / 4, 3 * h / 4), {0, 0, 255}, 8));
  EXPECT_TRUE(near(pixel(picture, 3 * w / 4, 3 * h / 4), {255, 255, 255}, 8));
}

// Writes blue, green, red, three bytes per pixel. Each row starts at stride * y, not width * 3.
s_platform::h_bitmap filled(int width, int height, s_int_rgb colour) {
  s_platform::h_bitmap dib = s_platform::create_dib_section(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = dib->bits.data() + dib->stride * size_t(y) + size_t(x) * 3;
      p[0] = uint8_t(colour.b);
      p[1] = uint8_t(colour.g);
      p[2] = uint8_t(colour.r);
    }
  return dib;
}

} // namespace

TEST_F(themes_jpeg, failed_loads_give_their_code_and_one_log_line) {
  std::vector<uint8_t> too_wide = make_jpeg(16, 16);
  // Copied before either is patched, so the two files differ only in their frame headers.
  std::vector<uint8_t> too_many_bytes = too_wide;
  // 20000 is past the side limit; 16000 x 16000 x 3 bytes past the 256 MiB
  // limit though each side is allowed. Neither may be allocated.
  ASSERT_TRUE(set_jpeg_size(too_wide, 20000, 16));
  ASSERT_TRUE(set_jpeg_size(too_many_bytes, 16000, 16000));
  std::vector<uint8_t> cut_in_header = make_jpeg(16, 16);
  // Keeping 100 bytes ends the file inside its header segments, before any scan data.
  cut_in_header.resize(100);
  // A folder with a file's name fails to open, and must give the same code as a missing file.
  fs::create_directory(m_dir / "folder.jpg");

  struct s_case {
    const char* name;
    std::vector<uint8_t> bytes; // none: the file is not written
    uint32_t code;
    int32_t detail;
  };
  const s_case cases[] = {
      {"missing.jpg", {}, picture_cannot_read, int32_t(picture_cannot_open)},
      {"folder.jpg", {}, picture_cannot_read, int32_t(picture_cannot_open)},
      {"empty.jpg", {}, picture_cannot_read, int32_t(picture_empty_file)},
      {"garbage.jpg", {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}, picture_cannot_decode, 0},
      {"cut.jpg", cut_in_header, picture_cannot_decode, 0},
      {"wide.jpg", too_wide, picture_cannot_decode, 0},
      {"huge.jpg", too_many_bytes, picture_cannot_decode, 0},
      {"grayscale.jpg", make_jpeg(16, 16, e_jpeg_kind::grayscale), picture_not_24_bits, 0},
      {"cmyk.jpg", make_jpeg(16, 16, e_jpeg_kind::cmyk), picture_not_24_bits, 0},
  };
  for (const s_case& c : cases) {
    const fs::path path = m_dir / c.name;
    // Only empty.jpg is written with no bytes; missing.jpg and folder.jpg are never written as
    // files, so opening them fails.
    if (!c.bytes.empty() || std::string(c.name) == "empty.jpg")
      write(c.name, c.bytes);
    // Non-zero starting values show that each expected zero came from the load.
    s_bitmap_error error{1, 1};
    EXPECT_EQ(load_picture(path.wstring().c_str(), 0, 0, &error), nullptr) << c.name;
    EXPECT_EQ(error.code, c.code) << c.name << " gave " << fourcc_text(error.code);
    EXPECT_EQ(error.detail, c.detail) << c.name;
    // The exact line must appear once per case, with the code in decimal and the detail in
    // parentheses. A repeated line for one failure would fail the count.
    const std::string line = "|-ERROR-|\tError load bitmap: '" + path.string() + "' '" +
                             std::to_string(int(c.code)) + "' (" + std::to_string(c.detail) + ")";
    EXPECT_EQ(m_log.count_lines(line), 1u) << c.name << "\n" << m_log.text();
  }
  // libjpeg's reasons reach the log too.
  EXPECT_GE(m_log.count("JPEG: Not a JPEG file"), 1u);
  // Exactly one case reaches the byte limit: 16000 x 16000. The 20000-wide file is stopped by its
  // side limit instead.
  EXPECT_EQ(m_log.count("JPEG: a picture of 16000 x 16000 is too large"), 1u);
}

TEST_F(themes_jpeg, a_loaded_picture_keeps_its_rows_and_colours_or_takes_the_size_asked_for) {
  const fs::path path = write("quadrants.jpg", make_jpeg(64, 48));
  const fs::path progressive = write("progressive.jpg", make_jpeg(64, 48, e_jpeg_kind::progressive));
  struct s_case {
    fs::path path;
    int width, height; // asked for
    int want_width, want_height;
  };
  // Both requested sides are honoured when both are non-zero; a single zero side keeps the file's
  // own size, as the 200 x 0 and 0 x 150 cases show.
  for (const s_case& c :
       {s_case{path, 0, 0, 64, 48}, s_case{progressive, 0, 0, 64, 48}, s_case{path, 200, 150, 200, 150},
        s_case{path, 200, 0, 64, 48}, s_case{path, 0, 150, 64, 48}}) {
    // The non-zero starting values show that a successful load resets the error to 0, 0.
    s_bitmap_error error{1, 1};
    i_bitmap_resource* picture = load_picture(c.path.wstring().c_str(), c.width, c.height, &error);
    ASSERT_NE(picture, nullptr) << m_log.text();
    EXPECT_EQ(error.code, 0u);
    EXPECT_EQ(error.detail, 0);
    EXPECT_EQ(picture->width(), c.want_width);
    EXPECT_EQ(picture->height(), c.want_height);
    EXPECT_FALSE(picture->has_alpha());
    expect_quadrants(picture);
    picture->release();
  }
  // No successful case may write an error line.
  EXPECT_EQ(m_log.count("Error load bitmap"), 0u);
}

// A thumbnail of a large screenshot is scaled by libjpeg while it decodes:
// the decoded rows are the smallest eighth that still reaches the size asked
// for, never the whole picture.
TEST_F(themes_jpeg, a_picture_asked_for_smaller_is_decoded_at_the_eighth_that_reaches_it) {
  const std::vector<uint8_t> jpeg = make_jpeg(1600, 1200);
  struct s_case {
    int reach_width, reach_height;
    int want_width, want_height;
  };
  // Each side is decoded at n/8 of 1600 x 1200, using the smallest n whose result covers both
  // requested sides. 100 x 75 gives 1/8 (200 x 150); 201 wide needs 2/8 (400 x 300), since 1/8
  // gives only 200; 100 x 900 needs 6/8 for its height. A request above the picture size, or with
  // a zero side, decodes at full size.
  for (const s_case& c :
       {s_case{0, 0, 1600, 1200}, s_case{100, 75, 200, 150}, s_case{200, 150, 200, 150},
        s_case{201, 150, 400, 300}, s_case{100, 900, 1200, 900}, s_case{1600, 1200, 1600, 1200},
        s_case{3000, 2000, 1600, 1200}, s_case{100, 0, 1600, 1200}}) {
    SCOPED_TRACE(std::to_string(c.reach_width) + " x " + std::to_string(c.reach_height));
    s_jpeg_image image;
    ASSERT_TRUE(decode_jpeg(jpeg.data(), jpeg.size(), image, {}, c.reach_width, c.reach_height));
    EXPECT_EQ(image.width, c.want_width);
    EXPECT_EQ(image.height, c.want_height);
    // Three bytes per pixel with no padding between rows.
    EXPECT_EQ(image.rows.size(), size_t(c.want_width) * size_t(c.want_height) * 3);
  }
  const fs::path path = write("large.jpg", jpeg);
  // Decoding reaches 120 x 90 at 1/8 (200 x 150), yet the picture comes back at exactly the
  // requested size. A null error pointer is accepted.
  i_bitmap_resource* thumbnail = load_picture(path.wstring().c_str(), 120, 90, nullptr);
  ASSERT_NE(thumbnail, nullptr) << m_log.text();
  EXPECT_EQ(thumbnail->width(), 120);
  EXPECT_EQ(thumbnail->height(), 90);
  expect_quadrants(thumbnail);
  thumbnail->release();
}

TEST_F(themes_jpeg, a_file_cut_in_its_scan_loads_with_a_warning) {
  std::vector<uint8_t> bytes = make_jpeg(64, 64);
  // Starts after SOI and stops at the first FF DA, the start of the scan.
  size_t scan = 2;
  while (scan + 1 < bytes.size() && !(bytes[scan] == 0xFF && bytes[scan + 1] == 0xDA))
    ++scan;
  // Keeps the headers whole and half of the scan data, so the upper-left block holding (8, 8) is
  // still in the file.
  bytes.resize(scan + (bytes.size() - scan) / 2);
  const fs::path path = write("cut.jpg", bytes);
  i_bitmap_resource* picture = load_picture(path.wstring().c_str(), 0, 0, nullptr);
  ASSERT_NE(picture, nullptr) << m_log.text();
  EXPECT_EQ(picture->width(), 64);
  EXPECT_TRUE(near(pixel(picture, 8, 8), {255, 0, 0}, 8));
  // Truncation inside the scan is logged once as a warning, and the load still succeeds.
  EXPECT_EQ(m_log.count_lines("|WARNING|\tJPEG: Premature end of JPEG file"), 1u) << m_log.text();
  picture->release();
}

TEST_F(themes_jpeg, a_red_picture_comes_back_red_from_a_quality_75_file) {
  i_bitmap_resource* red = s_bitmap_resource::create(filled(40, 30, {255, 0, 0}), nullptr);
  const fs::path path = m_dir / "red.jpg";
  ASSERT_TRUE(save_picture_jpeg(red, path.wstring().c_str()));
  EXPECT_EQ(red->pixels(nullptr), nullptr); // the export made for the file is freed
  red->release();

  i_bitmap_resource* loaded = load_picture(path.wstring().c_str(), 0, 0, nullptr);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->width(), 40);
  ASSERT_EQ(loaded->height(), 30);
  // Every pixel is checked with tolerance 4; a flat colour has no edges for compression to smear.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_TRUE(near(pixel(loaded, x, y), {255, 0, 0}, 4)) << x << ", " << y;
  loaded->release();

  // The file holds the standard tables at half scale: luminance as table 0,
  // chrominance as table 1, written in zigzag order.
  constexpr int luminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                 14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                 18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
  // The chrominance table is 99 everywhere except its upper-left corner, which the pairs below set
  // by row-major index.
  int chrominance[64];
  for (int i = 0; i < 64; ++i)
    chrominance[i] = 99;
  for (const auto& [i, v] : {std::pair{0, 17},
                             {1, 18},
                             {2, 24},
                             {3, 47},
                             {8, 18},
                             {9, 21},
                             {10, 26},
                             {11, 66},
                             {16, 24},
                             {17, 26},
                             {18, 56},
                             {24, 47},
                             {25, 66}})
    chrominance[i] = v;
  // Maps position k in the file's order to the row-major index of the tables above.
  constexpr int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                              12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                              35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                              58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
  const std::vector<uint8_t> file = read(path);
  std::map<int, std::vector<int>> tables;
  // Walks the segments after SOI until the start of scan or a byte that is not FF. A quantization
  // segment (DB) may hold several 65-byte tables, each made of one id byte and 64 eight-bit
  // values.
  for (size_t i = 2; i + 4 <= file.size() && file[i] == 0xFF && file[i + 1] != 0xDA;) {
    const size_t length = size_t(file[i + 2] << 8 | file[i + 3]);
    // The low four bits of a table's first byte are its id, and they key the map.
    if (file[i + 1] == 0xDB)
      for (size_t t = i + 4; t + 65 <= i + 2 + length; t += 65)
        tables[file[t] & 15] = std::vector<int>(file.begin() + long(t) + 1, file.begin() + long(t) + 65);
    // The length counts its own two bytes but not the marker, hence the added 2.
    i += 2 + length;
  }
  // Exactly two tables must appear: ids 0 and 1.
  ASSERT_EQ(tables.size(), 2u);
  for (int k = 0; k < 64; ++k) {
    // Quality 75 scales each entry by 50 percent with rounding, clamped to 1..255. For example, 16
    // becomes (800 + 50) / 100 = 8, and 99 becomes 50.
    EXPECT_EQ(tables[0][size_t(k)], std::clamp((luminance[zigzag[k]] * 50 + 50) / 100, 1, 255)) << k;
    EXPECT_EQ(tables[1][size_t(k)], std::clamp((chrominance[zigzag[k]] * 50 + 50) / 100, 1, 255)) << k;
  }
}

TEST_F(themes_jpeg, a_failed_save_says_so_and_leaves_no_partial_file) {
  // Noise does not compress: the file is tens of kilobytes.
  s_platform::h_bitmap noise = filled(256, 256, {0, 0, 0});
  uint32_t seed = 1;
  // A linear congruential sequence starting from seed 1 gives the same noise on every run. Bits 16
  // to 23 of each state become one byte.
  for (uint8_t& b : noise->bits)
    b = uint8_t((seed = seed * 1103515245 + 12345) >> 16);
  i_bitmap_resource* picture = s_bitmap_resource::create(noise, nullptr);
  const fs::path path = m_dir / "shot.jpg";
  // An existing file that a successful save must replace, and that the failed save below must not
  // damage.
  const std::vector<uint8_t> old{'o', 'l', 'd'};
  write("shot.jpg", old);

  ASSERT_TRUE(save_picture_jpeg(picture, path.wstring().c_str()));
  const std::vector<uint8_t> saved = read(path);
  // Above 16 KiB, so the 8 KiB limit below surely cuts the next save short.
  ASSERT_GT(saved.size(), 16384u);
  EXPECT_EQ(saved[0], 0xFF);
  EXPECT_EQ(saved[1], 0xD8);

  {
    // A full disk: the file stops growing at 8 KiB.
    s_size_limit full(8192);
    // The limit lasts only for this block, so the reads after it are unaffected.
    EXPECT_FALSE(save_picture_jpeg(picture, path.wstring().c_str()));
  }
  // The failed save leaves the earlier file byte for byte, and leaves no other file in the folder.
  EXPECT_EQ(read(path), saved);
  EXPECT_EQ(files(), std::vector<std::string>{"shot.jpg"});

  const fs::path nowhere = m_dir / "no such folder" / "shot.jpg";
  // The parent folder does not exist, so the save fails at creation and must not create the
  // folder.
  EXPECT_FALSE(save_picture_jpeg(picture, nowhere.wstring().c_str()));
  EXPECT_FALSE(fs::exists(nowhere.parent_path()));
  // Each failure is logged once, naming its step: write for the full disk, create for the missing
  // folder.
  EXPECT_EQ(m_log.count_lines("|-ERROR-|\tCannot save picture: '" + path.string() + "' (write:"), 1u)
      << m_log.text();
  EXPECT_EQ(m_log.count_lines("|-ERROR-|\tCannot save picture: '" + nowhere.string() + "' (create:"), 1u);
  picture->release();
}
