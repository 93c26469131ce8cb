/*
 * Looks at each argument after the program name for --help or -h, and prints the usage, flushed,
 * at the first one found.
 */
#include "platform/program_start.h"

#include <cstdio>
#include <cstring>

namespace s_core::s_platform {

bool answers_help(int argc, char** argv, const char* usage) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      std::fflush(stdout);
      return true;
    }
  return false;
}

} // namespace s_core::s_platform
