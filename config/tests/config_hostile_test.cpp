// Files made to exhaust the reader: each is refused or read within a second and
// 64 MB, measured in a child process so that the figure is the load's alone.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "config/s_config.h"
#include "config/tests/config_fixture.h"
#include "config/xml_document.h"
#include "config/xml_text.h"
#include "platform/utf16.h"

using namespace s_core;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true; // slower, and freed memory is held back
#else
constexpr bool sanitized = false;
#endif

// The child sends this back through the pipe as raw bytes, so it holds only plain fields.
struct s_cost {
  bool result = false;
  long millis = 0;  // processor time of the work: a busy machine does not stretch it
  long peak_kb = 0; // growth of the peak resident size during the work
};

// Adds user and system time. The microseconds are added before dividing so their carry is kept: 1
// s 600000 µs user plus 0 s 700000 µs system gives 1000 + 1300 = 2300 ms.
long cpu_millis(const rusage& u) {
  return long(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 +
         long(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// Runs `work` in a child process and reports its result, time and memory.
s_cost measured_in_child(const std::function<bool()>& work) {
  int fds[2];
  // If no pipe can be made, nothing runs and a default s_cost comes back.
  if (::pipe(fds) != 0)
    return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // Both readings are taken in the child just around work(), so work done before the fork and
    // the parent's own use are left out.
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    s_cost cost;
    cost.result = work();
    ::getrusage(RUSAGE_SELF, &after);
    cost.millis = cpu_millis(after) - cpu_millis(before);
    // ru_maxrss is the peak so far, in kilobytes on Linux; subtracting the earlier reading leaves
    // only the growth the work caused.
    cost.peak_kb = after.ru_maxrss - before.ru_maxrss;
    // _exit skips atexit handlers and stdio flushing, so the forked copy of the test program does
    // not run its shutdown a second time.
    [[maybe_unused]] auto n = ::write(fds[1], &cost, sizeof cost);
    ::_exit(0);
  }
  ::close(fds[1]);
  s_cost cost;
  // A short read means the child ended before writing, for example when the work crashed; the
  // check below then fails the row.
  const bool got = ::read(fds[0], &cost, sizeof cost) == ssize_t(sizeof cost);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(got && WIFEXITED(status)) << "the child died";
  return cost;
}

std::string repeat(const std::string& s, size_t n) {
  std::string out;
  // The output is sized once up front, so appending n copies does not regrow it.
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i)
    out += s;
  return out;
}

// A device element holding `inside`, as a device module's settings would.
std::string in_device(const std::string& inside) {
  // The wrapper is the same each time, so one row's text differs from another's only in what sits
  // inside the device element.
  return "<configuration><devices><device_group module='devices/x.dev'><device id='D'>" + inside +
         "</device></device_group></devices></configuration>";
}

// The document in UTF-16, saying so in its declaration.
std::string utf16le_with_bom(std::string utf8) {
  // The first "UTF-8", seven bytes with its quotes, becomes "UTF-16" so the declaration matches
  // the bytes; a text without it keeps its declaration as is.
  if (const size_t at = utf8.find("\"UTF-8\""); at != std::string::npos)
    utf8.replace(at, 7, "\"UTF-16\"");
  // FF FE is the little-endian UTF-16 byte order mark, placed before the converted text.
  std::vector<uint8_t> bytes = {0xFF, 0xFE};
  s_platform::append_utf16le(bytes, s_platform::from_utf8(utf8));
  return std::string(bytes.begin(), bytes.end());
}

// `elements` elements with `attributes` attributes of `value` bytes each.
std::string wide_elements(size_t elements, size_t attributes, size_t value) {
  // For example, wide_elements(2, 3, 1) puts two copies of <n a0='v' a1='v' a2='v'/> inside the
  // device element.
  std::string one = "<n";
  for (size_t a = 0; a < attributes; ++a)
    one += " a" + std::to_string(a) + "='" + std::string(value, 'v') + "'";
  return in_device(repeat(one + "/>", elements));
}

// One element with `attributes` attributes.
std::string one_element(size_t attributes) {
  std::string s = "<n";
  for (size_t a = 0; a < attributes; ++a)
    s += " a" + std::to_string(a) + "='1'";
  return s + "/>";
}

using config_hostile = config_fixture;

} // namespace

TEST_F(config_hostile, hostile_files_are_refused_or_read_within_bounds) {
  // One 1000-byte entity referenced 999 times would expand to 999000 bytes if entities were
  // honoured.
  const std::string entity_blow_up = "<!DOCTYPE c [<!ENTITY e '" + std::string(1000, 'x') +
                                     "'>]><c><main><userdata path='" + repeat("&e;", 999) + "'/></main></c>";
  const std::string declared_utf16 = "<?xml version='1.0' encoding='UTF-16'?>" + in_device("");
  struct row {
    const char* what;
    std::string text;
    const char* refusal; // null: read
  };
  // The first row is padded with spaces to 2^20 - 1000 bytes in all. The UCS-4 row gives its
  // length, 16, because the embedded zero bytes would otherwise end the literal after its first
  // character. The two allowed shapes hold 9900 elements of 2 attributes and 399 elements of 100,
  // while 500 elements of 100 are refused.
  const row rows[] = {
      {"entity blow-up", entity_blow_up + std::string((1u << 20) - 1000 - entity_blow_up.size(), ' '),
       "document type declarations are not allowed"},
      {"DOCTYPE without entities", "<!DOCTYPE configuration><configuration/>",
       "document type declarations are not allowed"},
      {"deep nesting", in_device(repeat("<n>", 100000) + repeat("</n>", 100000)), "elements nested too deep"},
      {"wide attributes", in_device(one_element(50000)), "too many attributes on one element"},
      {"many empty elements", in_device(repeat("<n/>", 200000)), "too many elements or attributes"},
      {"many attributes spread out", wide_elements(500, 100, 1), "too many elements or attributes"},
      {"huge file", in_device(repeat("<n/>", 10)) + std::string(8u << 20, ' '), "file too large"},
      {"UCS-4 file", std::string("<\0\0\0c\0\0\0/\0\0\0>\0\0\0", 16), "unsupported encoding"},
      {"declared EBCDIC", "<?xml version='1.0' encoding='IBM037'?><c/>", "unsupported encoding"},
      {"UTF-16 declared in an 8-bit file", declared_utf16, "unsupported encoding"},
      {"UTF-16 file", utf16le_with_bom(fixture_text()), nullptr},
      {"largest allowed shape", wide_elements(9900, 2, 41), nullptr},
      {"largest allowed attributes", wide_elements(399, 100, 18), nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    put(file("configuration.xml"), r.text);
    // The log starts anew for each row, so the one error expected belongs to this row alone.
    restart_log();
    // A fresh configuration in the child loads the file. The row counts as read if the load
    // succeeded or anything reached the data, so a refusal must both fail and leave the device
    // groups and user data path empty.
    const s_cost cost = measured_in_child([&] {
      auto* config = static_cast<s_config*>(create_configuration(base().c_str()));
      const bool ok = config->load_configuration(L"configuration.xml");
      const bool unchanged = config->data().device_groups.empty() && config->data().userdata_path.empty();
      config->release();
      return ok || !unchanged;
    });
    // Sanitized builds get five seconds and skip the memory bound.
    EXPECT_LT(cost.millis, sanitized ? 5000 : 1000);
    if (!sanitized) {
      EXPECT_LT(cost.peak_kb, 64 * 1024);
    }
    const auto errors = log_lines("|-ERROR-|");
    if (r.refusal) {
      EXPECT_FALSE(cost.result); // refused, and nothing was taken
      // Exactly one error line, carrying the file's full path and the refusal text in the form
      // matched below.
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find("Error parsing XML: '" + file("configuration.xml").string() + "', err: '" +
                               r.refusal + "'"),
                std::string::npos)
          << errors[0];
    } else {
      EXPECT_TRUE(cost.result);
      EXPECT_TRUE(errors.empty()) << errors[0];
    }
  }
}

TEST_F(config_hostile, utf16_file_reads_like_its_utf8_form) {
  // Both files come from the same fixture text: one as UTF-8, the other converted to UTF-16 with a
  // byte order mark.
  put(file("a.xml"), fixture_text());
  put(file("b.xml"), utf16le_with_bom(fixture_text()));
  auto* a = static_cast<s_config*>(create_configuration(base().c_str()));
  auto* b = static_cast<s_config*>(create_configuration(base().c_str()));
  ASSERT_TRUE(a->load_configuration(L"a.xml"));
  ASSERT_TRUE(b->load_configuration(L"b.xml"));
  // The non-empty check keeps the equality below from passing on two empty results.
  EXPECT_FALSE(a->data().device_groups.empty());
  EXPECT_TRUE(a->data() == b->data());
  a->release();
  b->release();
}

TEST_F(config_hostile, parser_out_of_memory_is_a_parse_failure) {
  s_xml::s_xml_library library;
  ASSERT_TRUE(library.ok());
  const std::string text = fixture_text();
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  {
    s_xml::s_xml_reader roomy;
    std::wstring error;
    EXPECT_NE(roomy.parse(bytes, error), nullptr) << s_platform::to_utf8(error);
  }
  // A reader built with 64 * 1024 cannot parse the same bytes, and the failure comes back as a
  // null result with the text "out of memory", like any other parse error.
  s_xml::s_xml_reader tight(64 * 1024);
  std::wstring error;
  EXPECT_EQ(tight.parse(bytes, error), nullptr);
  EXPECT_EQ(error, L"out of memory");
}
