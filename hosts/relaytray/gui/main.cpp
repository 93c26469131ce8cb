// The tray relay.
#include <cstdio>
#include <string>

#include "hosts/relaytray/gui/proxy_kvr_app.h"
#include "platform/program_start.h"

namespace {

constexpr const char* usage = R"(usage: relaytray [--help]
The tray relay: passes the NMEA sentences of a sharing server it hears on
the LAN to a port of this station (a plotter's), as proxy_configuration.xml
in its program folder says (hosts/relaytray/README.md shows one). It takes
no options, starts hidden with its icon in the desktop's tray (a double
click shows its dialog), and ends with the dialog's Exit, or on SIGTERM,
SIGHUP and SIGINT (Ctrl+C). Its log is Logs/relaytray.log beside the
program folder.
)";

} // namespace

int main(int argc, char** argv) {
  if (s_core::s_platform::answers_help(argc, argv, usage))
    return 0;
  // The toolkit would stop on an assertion without a display.
  if (const std::string sentence = s_core::s_platform::missing_display("relaytray"); !sentence.empty()) {
    std::fprintf(stderr, "%s\n", sentence.c_str());
    return 1;
  }
  wxApp::SetInstance(new CProxyKVRApp);
  return wxEntry(argc, argv);
}
