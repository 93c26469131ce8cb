// The demo's recording:
//   demo-recording [--seconds N] [--seed S] [--types LIST] [--silent I:A-B]... CONFIGURATION FOLDER
// writes a few minutes of the simulated vessel into FOLDER as the recorder of
// CONFIGURATION (a display's configuration.xml) would, and prints the file's
// path.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/utf16.h"
#include "tools/demo-recording/demo_recording.h"
#include "tools/sim/demo_clock.h"
#include "tools/sim/sim_options.h"

using namespace s_core;
using namespace s_core::s_sim;

namespace {

constexpr const char* usage = R"(usage: demo-recording [options] CONFIGURATION FOLDER
Writes the simulated vessel's transceivers and ship data into a record file
in FOLDER, as the recorder of CONFIGURATION (a display's configuration.xml)
records them, and prints the file's path. The same options give the same file.

  --seconds N     how long a run it holds (180)
  --seed S        the sea and the vessel's track, as the simulator's (1)
  --types LIST    sounder or trawl for each transceiver, comma-separated, as
                  the simulator's (sounder,trawl)
  --silent I:A-B  transceiver I (1 for the first) sends nothing from second
                  A up to second B, as one that is down; may be given again
  --help          prints this and exits
)";

// Prints the reason followed by the usage text and returns 2, which marks a bad command line;
// failures after the arguments are accepted return 1 instead.
int refuse(const std::string& why) {
  std::fprintf(stderr, "demo-recording: %s\n%s", why.c_str(), usage);
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  // sim_args keeps --seed and --types with their values, in the order given, for
  // parse_sim_options; files collects the arguments that are not options.
  std::vector<std::string> sim_args, files;
  unsigned seconds = 180;
  std::vector<s_silence> silences;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::fputs(usage, stdout);
      return 0;
    }
    if (a == "--silent") {
      if (i + 1 >= argc)
        return refuse(a + " needs a value");
      const std::string value = argv[++i];
      s_silence silence;
      unsigned number = 0;
      int used = 0;
      // %n stores how many characters were read, and sscanf does not count it in its result of 3.
      // Comparing it with the value's length refuses trailing text such as "2:5-15x". Transceiver
      // 0 and an empty or reversed span such as "1:9-9" are refused too.
      if (std::sscanf(value.c_str(), "%u:%u-%u%n", &number, &silence.from_s, &silence.to_s, &used) != 3 ||
          size_t(used) != value.size() || number == 0 || silence.from_s >= silence.to_s)
        return refuse("bad value '" + value + "' for --silent");
      // The command line counts transceivers from 1, the request from 0: "2:5-15" silences
      // transceiver 1 from second 5 up to second 15.
      silence.transceiver = number - 1;
      silences.push_back(silence);
      continue;
    }
    if (a == "--seconds" || a == "--seed" || a == "--types") {
      if (i + 1 >= argc)
        return refuse(a + " needs a value");
      const std::string value = argv[++i];
      if (a == "--seconds") {
        try {
          size_t used = 0;
          // stoul throws on text that is not a number or is out of range, and the catch below
          // refuses it. The used check refuses text after the number, such as "20s", and the run
          // is kept between 1 and 3600 seconds.
          const unsigned long n = std::stoul(value, &used);
          if (used != value.size() || n == 0 || n > 3600)
            return refuse("bad value '" + value + "' for --seconds");
          seconds = unsigned(n);
        } catch (const std::exception&) {
          return refuse("bad value '" + value + "' for --seconds");
        }
      } else {
        // --seed and --types go to the simulator's option parser unchanged.
        sim_args.insert(sim_args.end(), {a, value});
      }
    } else if (!a.empty() && a[0] == '-') {
      // Any other argument starting with a dash is refused, including a lone "-".
      return refuse("unknown option '" + a + "'");
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2)
    return refuse("a configuration and a folder are needed");
  // The transceivers are the simulator's for the same types: as many as
  // types are given.
  size_t count = 2;
  // Steps through the option and value pairs, so each --types overwrites count and the last one
  // wins. "sounder,trawl,trawl" has two commas and gives 3; with no --types the count stays 2,
  // matching the usage's default of two types.
  for (size_t i = 0; i + 1 < sim_args.size(); i += 2)
    if (sim_args[i] == "--types")
      count = size_t(std::count(sim_args[i + 1].begin(), sim_args[i + 1].end(), ',')) + 1;
  // Checked here because the count is known only once every argument has been read, and a --silent
  // may come before --types.
  for (const s_silence& s : silences)
    if (s.transceiver >= count)
      return refuse("--silent names transceiver " + std::to_string(s.transceiver + 1) + " of " +
                    std::to_string(count));
  // The count derived from the types goes to the parser as --count.
  sim_args.insert(sim_args.end(), {"--count", std::to_string(count)});
  s_sim_options options;
  std::string error;
  if (!parse_sim_options(sim_args, options, error))
    return refuse(error);

  namespace fs = std::filesystem;
  // Made absolute so that a bare name such as "configuration.xml" still has a parent folder to
  // pass as the base.
  const fs::path configuration = fs::absolute(files[0]);
  s_recorder::s_group_config group;
  // echo_group_of takes the folder with its trailing separator and the file name apart.
  if (!echo_group_of(configuration.parent_path().wstring() + L"/", configuration.filename().wstring(), group,
                     error)) {
    std::fprintf(stderr, "demo-recording: %s\n", error.c_str());
    return 1;
  }
  s_recording_request request;
  request.transceivers = sim_transceivers(options.kinds, options.addresses, options.port);
  request.seed = options.seed;
  request.seconds = seconds;
  request.silences = silences;
  request.start = demo_morning();
  std::error_code ignored;
  // Errors are ignored here; a folder that cannot be made is left for write_demo_recording to
  // report with its reason.
  fs::create_directories(files[1], ignored);
  const std::wstring file =
      write_demo_recording(group, fs::absolute(files[1]).wstring() + L"/", request, error);
  if (file.empty()) {
    std::fprintf(stderr, "demo-recording: %s\n", error.c_str());
    return 1;
  }
  // The path is wide, so it is converted to UTF-8 for printing.
  std::printf("%s\n", s_platform::to_utf8(file).c_str());
  return 0;
}
