// The demo's tape file:
//   demo-tape [--seconds N] [--seed S] FOLDER
// writes a minute of the simulated vessel into FOLDER as the sounder line's
// own tape recorder would, and prints the file's path.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/demo-tape/demo_tape.h"
#include "tools/sim/demo_clock.h"

using namespace s_core;
using namespace s_core::s_sim;

namespace {

constexpr const char* usage = R"(usage: demo-tape [options] FOLDER
Writes the simulated vessel's hull sounder and ship data into a tape file
("DDMM-hhmm-ss.ech") in FOLDER, as the sounder line's own tape recorder
writes them, and prints the file's path. The same options give the same file.

  --seconds N     how long a run it holds, 1 to 3600 (60)
  --seed S        the sea and the vessel's track, as the simulator's (1)
  --help          prints this and exits
)";

// Exit status 2 marks bad usage, and 1 marks a file that could not be written.
int refuse(const std::string& why) {
  std::fprintf(stderr, "demo-tape: %s\n%s", why.c_str(), usage);
  return 2;
}

// A whole number from `min` to `max`, or false.
bool number(const std::string& text, unsigned long long min, unsigned long long max,
            unsigned long long& out) {
  try {
    size_t used = 0;
    // stoull throws when there are no digits or the value is out of range, and those cases end in
    // the catch.
    out = std::stoull(text, &used);
    // Requiring every character to be used rejects trailing text such as "12s".
    return used == text.size() && out >= min && out <= max;
  } catch (const std::exception&) {
    return false;
  }
}

} // namespace

int main(int argc, char** argv) {
  s_tape_request request;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    unsigned long long n = 0;
    if (a == "--help") {
      std::fputs(usage, stdout);
      return 0;
    } else if (a == "--seconds" || a == "--seed") {
      if (i + 1 >= argc)
        return refuse(a + " needs a value");
      const std::string value = argv[++i];
      // Seconds must be from 1 to 3600, and the seed may be any 64-bit value.
      if (a == "--seconds" ? !number(value, 1, 3600, n) : !number(value, 0, UINT64_MAX, n))
        return refuse("bad value '" + value + "' for " + a);
      if (a == "--seconds")
        request.seconds = unsigned(n);
      else
        request.seed = n;
    } else if (!a.empty() && a[0] == '-') {
      return refuse("unknown option '" + a + "'");
    } else if (folder.empty()) {
      folder = a;
    } else {
      return refuse("one folder only");
    }
  }
  if (folder.empty())
    return refuse("a folder is needed");
  request.start = demo_morning();
  namespace fs = std::filesystem;
  std::error_code ec;
  // Creation errors go into `ec` and are not acted on. Whether the file exists afterwards is the
  // only check of success.
  fs::create_directories(folder, ec);
  // The absolute path makes the printed path usable from any working directory.
  const fs::path file = fs::absolute(fs::path(folder) / demo_tape_name(request.start));
  s_test::write_tape_file(file, demo_tape(request));
  if (!fs::exists(file, ec)) {
    std::fprintf(stderr, "demo-tape: '%s' cannot be written\n", file.string().c_str());
    return 1;
  }
  std::printf("%s\n", file.string().c_str());
  return 0;
}
