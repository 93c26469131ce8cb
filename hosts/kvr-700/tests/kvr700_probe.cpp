// The display program with its error boxes printed instead of shown, for
// the GUI test: "box: Error: <text>" on standard output, line breaks
// written as \n. Everything else is the program's own; the test drives it
// through the X server as an operator would.
#include <cstdio>
#include <string>

#include "hosts/kvr-700/error_box.h"
#include "hosts/kvr-700/s_kvr700_app.h"
#include "platform/utf16.h"

namespace {

void print_box(const std::wstring& text) {
  std::string shown;
  for (char c : s_core::s_platform::to_utf8(text))
    shown += c == '\n' ? std::string("\\n") : std::string(1, c);
  std::printf("box: Error: %s\n", shown.c_str());
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  s_core::s_kvr700::set_error_box_sink(print_box);
  return s_core::s_kvr700::run_display_program(argc, argv);
}
