// The configuration utility.
#include "platform/program_start.h"
#include "rigtune/ui/rigtune_app.h"

namespace {

constexpr const char* usage = R"(usage: rigtune [--help]
The configuration utility of the installation whose program folder holds
it: its property sheet edits the folder's configuration.xml (the
transceivers it finds on the LAN, the ports, the sensors, the sharing) and
sends the transceivers their service commands, on the X display $DISPLAY.
It takes no options and starts with the service password's prompt (the
factory password until one is set). Its log is Logs/configurator.log beside
the program folder. It does not run beside the installation's display
program, nor beside another utility.
)";

} // namespace

int main(int argc, char** argv) {
  // The toolkit would take --help for a start, and stop on an assertion
  // without a display.
  if (const int answered = s_core::s_platform::answer_before_toolkit(argc, argv, "rigtune", usage);
      answered >= 0)
    return answered;
  wxApp::SetInstance(new s_core::s_rigtune::s_rigtune_app);
  return wxEntry(argc, argv);
}
