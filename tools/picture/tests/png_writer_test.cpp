// The PNG writer read back by libpng, and the README's picture made twice.
#include <gmock/gmock.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/picture/png_reader.h"
#include "tools/picture/png_writer.h"

using namespace s_core;

namespace {

// Every channel varies with x or y, so swapped rows, columns or channels show. `uint8_t` wraps: x
// = 7 gives 280, stored as 24. Alpha falls by 60 a row: 255, 195, 135.
std::vector<uint8_t> test_pixels(int width, int height) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgba.insert(rgba.end(), {uint8_t(x * 40), uint8_t(y * 90), uint8_t(7 * x + y), uint8_t(255 - 60 * y)});
  return rgba;
}

// Decoded by libpng as 8-bit RGBA; empty when libpng refuses the bytes.
std::vector<uint8_t> decode(const std::vector<uint8_t>& png, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
    return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr))
    return {};
  *width = int(image.width);
  *height = int(image.height);
  return out;
}

std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file; a missing file gives an empty vector.
  return {std::istreambuf_iterator<char>(in), {}};
}

struct temp_folder {
  // The folder name holds the process id, so test runs in parallel do not share files. The
  // destructor removes the folder with its contents.
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kvr-picture-" + std::to_string(::getpid()));
  temp_folder() { std::filesystem::create_directories(path); }
  ~temp_folder() { std::filesystem::remove_all(path); }
};

} // namespace

TEST(picture_png, libpng_reads_back_the_pixels_written) {
  // One pixel, an odd width and a 1200-byte row.
  for (const auto& [width, height] : {std::pair{1, 1}, {5, 3}, {300, 2}}) {
    const auto rgba = test_pixels(width, height);
    const auto png = s_picture::encode_png(width, height, rgba.data());
    int w = 0, h = 0;
    EXPECT_EQ(decode(png, &w, &h), rgba) << width << "x" << height;
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
  }
}

TEST(picture_png, the_same_pixels_give_the_same_bytes) {
  auto rgba = test_pixels(40, 30);
  const auto once = s_picture::encode_png(40, 30, rgba.data());
  EXPECT_EQ(s_picture::encode_png(40, 30, rgba.data()), once);
  // Byte 100 is the red of pixel 25 in row 0; one flipped bit must change the output.
  rgba[100] ^= 1;
  EXPECT_NE(s_picture::encode_png(40, 30, rgba.data()), once);
}

TEST(picture_png, nothing_is_encoded_for_an_empty_or_oversized_picture) {
  const auto rgba = test_pixels(2, 2);
  EXPECT_TRUE(s_picture::encode_png(0, 2, rgba.data()).empty());
  EXPECT_TRUE(s_picture::encode_png(2, -1, rgba.data()).empty());
  EXPECT_TRUE(s_picture::encode_png(2, 2, nullptr).empty());
  // A width over 16384 is refused before the 16-byte buffer is read.
  EXPECT_TRUE(s_picture::encode_png(1 << 20, 1, rgba.data()).empty()); // never reads that far
}

TEST(picture_png, a_written_file_holds_the_encoded_bytes) {
  temp_folder folder;
  const auto rgba = test_pixels(4, 4);
  std::wstring error;
  ASSERT_TRUE(s_picture::write_png((folder.path / "p.png").wstring(), 4, 4, rgba.data(), error))
      << error.size();
  EXPECT_EQ(file_bytes(folder.path / "p.png"), s_picture::encode_png(4, 4, rgba.data()));
  // The folder "none" is never made, so the write must fail and say why.
  EXPECT_FALSE(s_picture::write_png((folder.path / "none" / "p.png").wstring(), 4, 4, rgba.data(), error));
  EXPECT_FALSE(error.empty());
  error.clear();
  // A 0x0 picture fails in encoding, and `error` is still filled.
  EXPECT_FALSE(s_picture::write_png((folder.path / "q.png").wstring(), 0, 0, rgba.data(), error));
  EXPECT_FALSE(error.empty());
}

TEST(picture_png, the_reader_gives_back_the_pixels_and_refuses_what_is_no_png) {
  temp_folder folder;
  const auto rgba = test_pixels(5, 3);
  std::wstring error;
  ASSERT_TRUE(s_picture::write_png((folder.path / "p.png").wstring(), 5, 3, rgba.data(), error));
  s_picture::s_png_image image;
  ASSERT_TRUE(s_picture::read_png((folder.path / "p.png").wstring(), image, error));
  EXPECT_EQ(image.width, 5);
  EXPECT_EQ(image.height, 3);
  EXPECT_EQ(image.rgba, rgba);

  // A file that is plain text, not a PNG.
  std::ofstream((folder.path / "t.png").string()) << "not a picture";
  for (const char* name : {"missing.png", "t.png"}) {
    error.clear();
    // Set beforehand so the check below shows that a failed read clears `out`.
    image.width = 1;
    EXPECT_FALSE(s_picture::read_png((folder.path / name).wstring(), image, error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    EXPECT_EQ(image.width, 0) << name;
  }
}

TEST(picture_png, the_readme_picture_comes_out_the_same_each_time) {
  temp_folder folder;
  const auto render = [&](const char* name) {
    // Single quotes keep spaces in the program or output path intact for the shell.
    const std::string command =
        std::string("'") + KVR_RENDER_SAMPLE + "' '" + (folder.path / name).string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return file_bytes(folder.path / name);
  };
  const auto first = render("a.png");
  ASSERT_FALSE(first.empty());
  // A second run must give the same bytes, not just the same pixels.
  EXPECT_EQ(render("b.png"), first);
  int width = 0, height = 0;
  EXPECT_FALSE(decode(first, &width, &height).empty());
  EXPECT_EQ(width, 512);
  EXPECT_EQ(height, 384);
}
