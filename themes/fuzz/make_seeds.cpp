// Writes the seed corpora of the fuzz targets: small JPEG files made with
// libjpeg and font descriptions.
//   themes_fuzz_seeds themes/fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "themes/tests/font_fixtures.h"
#include "themes/tests/jpeg_fixtures.h"

namespace fs = std::filesystem;
using namespace s_core::s_test;

namespace {

// Every missing parent folder is made first, so each corpus subfolder exists before its first
// file; the stream is a temporary, closed at the end of the statement.
void write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Seeds given as bytes are copied into a string, so one writer serves both kinds.
void write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  write(path, std::string(bytes.begin(), bytes.end()));
}

} // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the corpus folder, is needed; anything else prints the usage and returns
  // 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const fs::path jpeg = fs::path(argv[1]) / "jpeg_picture";
  write(jpeg / "colour.jpg", make_jpeg(16, 16));
  write(jpeg / "odd_size.jpg", make_jpeg(13, 7));
  write(jpeg / "progressive.jpg", make_jpeg(24, 16, e_jpeg_kind::progressive));
  write(jpeg / "grayscale.jpg", make_jpeg(8, 8, e_jpeg_kind::grayscale));
  write(jpeg / "cmyk.jpg", make_jpeg(8, 8, e_jpeg_kind::cmyk));
  std::vector<uint8_t> cut = make_jpeg(32, 32);
  // Keeps the first three quarters of a 32 x 32 file, so the decoder meets a file cut off before
  // its end.
  cut.resize(cut.size() * 3 / 4);
  write(jpeg / "cut.jpg", cut);

  const fs::path xml = fs::path(argv[1]) / "font_xml";
  write(xml / "digit_font.xml", std::string(digit_font_xml));
  // The name and the text hold single bytes above 0x7F and the file has no declaration, so the
  // reader's default encoding is exercised.
  write(xml / "windows_1251.xml", std::string("<font cnt='2' ascent='16'><c code='1040' r='0,0,9,16' w='10'/>"
                                              "<c name='\xC0'>\xC0 \xE1</c></font>"));
  // Covers nesting, both quote styles, a comment, a processing instruction and an end tag that
  // matches no open element.
  write(xml / "nested.xml", std::string("<a><b x=\"1\"><c/><d>t</d></b><!-- c --><?p?><e y='2'></x></a>"));
  return 0;
}
