// Takes the start-up interlock as one of the two programs would and says how
// it went: "may start" or the box text on stdout, exit code 0 or 1. With
// "hold" it keeps what it took until its standard input closes (or it is
// killed).
//   interlock_probe display|configurator <program folder> [hold]
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "hosts/interlock/instance_check.h"
#include "platform/utf16.h"

using namespace s_core;

int main(int argc, char** argv) {
  if (argc < 3)
    return 2;
  const bool display = std::strcmp(argv[1], "display") == 0;
  const auto check = s_interlock::check_start(display ? s_interlock::e_program::display
                                                      : s_interlock::e_program::configurator,
                                              s_platform::from_utf8(argv[2]));
  std::printf("%s\n", check.may_start ? "may start" : s_platform::to_utf8(check.message).c_str());
  std::fflush(stdout);
  if (check.may_start && argc > 3 && std::strcmp(argv[3], "hold") == 0) {
    char c;
    while (::read(0, &c, 1) > 0) {
    }
  }
  return check.may_start ? 0 : 1;
}
