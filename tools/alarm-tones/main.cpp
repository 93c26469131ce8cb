// Writes the six alarm tones into a folder, for the build's Alarm folder and
// for installations:
//   alarm-tones <folder>
#include <cstdio>
#include <string>

#include "platform/program_start.h"
#include "platform/utf16.h"
#include "tools/alarm-tones/alarm_tones.h"

namespace {

constexpr const char* usage = R"(usage: alarm-tones <folder>
Writes the six alarm tones the default profile names (alarm1.wav,
alarm2.wav, danger.wav, catch1.wav, catch2.wav, cable.wav) into the folder,
made when missing: an installation's Alarm folder, beside its program
folder. The same bytes every time.
)";

} // namespace

int main(int argc, char** argv) {
  if (s_core::s_platform::answers_help(argc, argv, usage))
    return 0;
  // An option it does not know is no folder's name (a folder named so is
  // given as ./-name).
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(usage, stderr);
    return 2;
  }
  std::wstring error;
  if (!s_core::s_tools::write_alarm_tones(s_core::s_platform::from_utf8(argv[1]), error)) {
    std::fprintf(stderr, "alarm-tones: %s\n", s_core::s_platform::to_utf8(error).c_str());
    return 1;
  }
  return 0;
}
