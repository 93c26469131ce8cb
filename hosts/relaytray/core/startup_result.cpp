/*
 * Turns a start-up result into the sentence the user reads, with the configuration path put into
 * the chosen text. For the links step, a refused link comes first because it names the exact link
 * and parameter. Otherwise each code picks its own text, and present tells a missing file from one
 * that cannot be read.
 */
#include "hosts/relaytray/core/startup_result.h"

#include "platform/wformat.h"

namespace s_core::s_relaytray {

std::wstring startup_failure_text(const s_result& result, const std::wstring& configuration, bool present,
                                  const s_refused_link* refused) {
  if (result.code == startup_links_failed && refused)
    return s_platform::format_wide(
        2048, L"The link '%s' (%s) of '%s' is not used: its parameter '%s' cannot be read",
        refused->id.c_str(), refused->kind.c_str(), configuration.c_str(), refused->param.c_str());
  const wchar_t* text = nullptr;
  switch (result.code) {
  // Success gives an empty text, as the header promises.
  case 0: return {};
  case startup_no_configuration: text = L"The configuration object cannot be created"; break;
  case startup_bad_configuration:
    text = present ? L"The configuration file '%s' cannot be read (see the log file)"
                   : L"The configuration file '%s' is missing";
    break;
  case startup_no_store: text = L"The packet store cannot be created"; break;
  case startup_no_units: text = L"The device controller cannot be created"; break;
  case startup_no_links: text = L"The link controller cannot be created"; break;
  case startup_links_failed: text = L"The links of '%s' cannot be created (see the log file)"; break;
  case startup_devices_failed: text = L"The devices of '%s' cannot be created (see the log file)"; break;
  case startup_no_sharing_device:
    text = L"'%s' names no network sharing device (module devices/fleetcast.dev)";
    break;
  // An unknown code still gets a general text; texts without %s simply leave the path argument
  // unused.
  default: text = L"Start-up failed"; break;
  }
  return s_platform::format_wide(2048, text, configuration.c_str());
}

} // namespace s_core::s_relaytray
