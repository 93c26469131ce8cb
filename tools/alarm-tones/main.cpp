// Writes the six alarm tones into a folder, for the build's Alarm folder and
// for installations:
//   alarm-tones <folder>
#include <cstdio>
#include <string>

#include "platform/utf16.h"
#include "tools/alarm-tones/alarm_tones.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: alarm-tones <folder>\n");
    return 2;
  }
  std::wstring error;
  if (!s_core::s_tools::write_alarm_tones(s_core::s_platform::from_utf8(argv[1]), error)) {
    std::fprintf(stderr, "alarm-tones: %s\n", s_core::s_platform::to_utf8(error).c_str());
    return 1;
  }
  return 0;
}
