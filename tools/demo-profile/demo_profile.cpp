/*
 * Builds the demo operator profile and writes it to disk. demo_profile starts from a
 * default-constructed s_profile_settings and changes only the view tab, the ping-rate field and
 * each sounder's range bytes and trawl mode. save_profile serialises a record with
 * write_profile_blob and hands the blob to a profile store object, which the unique_ptr releases
 * on every return path.
 */
#include "tools/demo-profile/demo_profile.h"

#include <memory>
#include <vector>

#include "platform/utf16.h"
#include "shared/i_profile.h"
#include "shared/s_result.h"
#include "viewshell/core/current_profile.h"
#include "viewshell/core/default_blocks.h"
#include "viewshell/core/profile_blob.h"

namespace s_core::s_demo {

namespace {

// Lets std::unique_ptr hold a reference-counted object: the deleter calls release instead of
// delete.
struct s_releaser {
  void operator()(i_ref* p) const { p->release(); }
};

} // namespace

s_profile_settings demo_profile(uint8_t range) {
  s_profile_settings record;
  // Every other field keeps its default-constructed value.
  record.dlt_pingrate = 0;
  record.view.active_tab = all_views_tab;
  for (s_sounder_profile& sounder : record.sounders) {
    sounder.hf.shift_byte = range;
    sounder.lf.shift_byte = range;
    sounder.trawl.shift_byte_up = range;
    sounder.trawl.shift_byte_down = range_20_m;
    // The trawl sonar looks down from the trawl, one view: the demo's screens
    // and pictures are laid out for it.
    sounder.trawl.trawl_mode = s_sounder::e_trawl_mode::lower;
  }
  return record;
}

bool save_profile(const s_profile_settings& record, const std::wstring& path, std::string& error) {
  // The store is released, not deleted, when this function returns; a null store is reported
  // rather than used.
  std::unique_ptr<i_profile, s_releaser> store(create_profile_object());
  if (!store) {
    error = "no profile store";
    return false;
  }
  const std::vector<uint8_t> blob = write_profile_blob(record);
  s_result result;
  // The empty string is the password; success or failure comes back only through `result`.
  store->save(&result, path.c_str(), L"", blob.data(), int(blob.size()));
  if (!result.ok()) {
    error = "cannot write '" + s_platform::to_utf8(path) +
            "': " + s_platform::to_utf8(format_result_code(result.code));
    return false;
  }
  return true;
}

} // namespace s_core::s_demo
