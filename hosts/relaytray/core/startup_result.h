#pragma once
#include <cstdint>
#include <string>

#include "shared/fourcc.h"
#include "shared/i_config.h"
#include "shared/s_result.h"

namespace s_core::s_relaytray {

// Codes of the relay's start-up, one per step that can fail, in step order.
inline constexpr uint32_t startup_no_configuration = fourcc("CCNC");  // the configuration object
inline constexpr uint32_t startup_bad_configuration = fourcc("FCNC"); // the file is missing or unreadable
inline constexpr uint32_t startup_no_store = fourcc("CSPO");          // the packet store
inline constexpr uint32_t startup_no_units = fourcc("CCDC");          // the device controller
inline constexpr uint32_t startup_no_links = fourcc("CCIC");          // the link controller
inline constexpr uint32_t startup_links_failed = fourcc("CIIC");      // creating the configured links
inline constexpr uint32_t startup_devices_failed = fourcc("CIDC");    // creating the configured devices
inline constexpr uint32_t startup_no_sharing_device = fourcc("FNSY"); // no device of type "RIDIVI"

// What the user reads about a failed start-up, in the dialog and in the log.
// `configuration` is the file's full path; `present` whether it exists, which
// tells a missing file from one that cannot be read; `refused` the link the
// links' step left out for a parameter it cannot read, if that failed it.
// Empty for success.
std::wstring startup_failure_text(const s_result& result, const std::wstring& configuration, bool present,
                                  const s_refused_link* refused = nullptr);

} // namespace s_core::s_relaytray
