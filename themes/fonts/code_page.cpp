/*
 * Maps lower-case encoding names to code-page numbers and converts text in one of those code pages
 * to UTF-8 through iconv. Each entry of code_pages links a name, a number and an iconv name.
 * code_page_of searches the table by name and to_narrow_text searches it by number. Conversion
 * runs through a fixed buffer, piece by piece, and each byte iconv rejects becomes U+FFFD.
 */
#include "themes/fonts/code_page.h"

#include <iconv.h>

#include <cerrno>

namespace s_core::s_resources {
namespace {

struct s_code_page {
  const char* name; // as declarations write it, lower case
  int code_page;
  const char* iconv_name;
};

constexpr s_code_page code_pages[] = {
    {"utf-8", code_page_utf8, "UTF-8"},     {"utf-7", 65000, "UTF-7"},
    {"windows-1250", 1250, "WINDOWS-1250"}, {"windows-1251", code_page_cp1251, "WINDOWS-1251"},
    {"windows-1252", 1252, "WINDOWS-1252"}, {"windows-1253", 1253, "WINDOWS-1253"},
    {"windows-1254", 1254, "WINDOWS-1254"}, {"shift_jis", 932, "CP932"},
    {"iso-2022-kr", 50225, "ISO-2022-KR"},
};

constexpr char replacement[] = "\xEF\xBF\xBD"; // U+FFFD

// Closes the converter on every path out.
struct s_converter {
  iconv_t cd;
  ~s_converter() {
    if (cd != iconv_t(-1))
      iconv_close(cd);
  }
};

} // namespace

int code_page_of(const std::string& name) {
  for (const s_code_page& c : code_pages)
    if (name == c.name)
      return c.code_page;
  return 0;
}

bool to_narrow_text(int code_page, const char* data, size_t size, std::string& out) {
  out.clear();
  const char* from = nullptr;
  for (const s_code_page& c : code_pages)
    if (c.code_page == code_page)
      from = c.iconv_name;
  if (!from || !data)
    return false;
  s_converter converter{iconv_open("UTF-8", from)};
  if (converter.cd == iconv_t(-1))
    return false;
  char* in = const_cast<char*>(data);
  size_t in_left = size;
  char piece[4096];
  const auto take = [&](char** input, size_t* input_left) {
    char* to = piece;
    size_t to_left = sizeof piece;
    const size_t done = iconv(converter.cd, input, input_left, &to, &to_left);
    out.append(piece, size_t(to - piece));
    // E2BIG only means the piece is full; the loop calls again with the input that is left.
    return done != size_t(-1) || errno == E2BIG;
  };
  while (in_left > 0)
    if (!take(&in, &in_left)) {
      // EILSEQ, or EINVAL for a character cut off at the end.
      out += replacement;
      // Skips one byte and retries from the next, so the loop always advances.
      ++in;
      --in_left;
    }
  // Ends a shift state (UTF-7, ISO-2022-KR).
  take(nullptr, nullptr);
  // Input that converts to nothing, such as size 0, gives false.
  return !out.empty();
}

} // namespace s_core::s_resources
