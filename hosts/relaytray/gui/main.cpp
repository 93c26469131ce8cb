// The tray relay.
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
  // The toolkit would take --help for a start, and stop on an assertion
  // without a display.
  if (const int answered = s_core::s_platform::answer_before_toolkit(argc, argv, "relaytray", usage);
      answered >= 0)
    return answered;
  wxApp::SetInstance(new CProxyKVRApp);
  return wxEntry(argc, argv);
}
