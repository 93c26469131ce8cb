/*
 * Builds the display's main controller: `init` makes the configuration, loads the file and then
 * makes the drawing surface, packet store, profile store, language controller and theme manager.
 * Each is created through the matching `s_services` factory and handed to the configuration to
 * fill. `init_modules` then adds the device and link controllers, binds them and gives every
 * device the store. After that, `tick` forwards the elapsed time to the devices. Getters hand out
 * held objects with an added reference. `last_release` lets everything go in a fixed order and
 * passes on the device controller's exception.
 */
#include "main/s_main.h"

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <utility>

#include "lexhub/lexhub.h"
#include "main/file_search.h"
#include "main/main.h"
#include "platform/paths.h"
#include "shared/fourcc.h"
#include "shared/i_config.h"
#include "shared/i_device.h"
#include "shared/i_double_buffer.h"
#include "shared/i_frame_buffer_object.h"
#include "shared/i_profile.h"
#include "shared/s_logger.h"
#include "storage/s_storage_packets.h"
#include "themes/themes.h"
#include "unitmaster/unitmaster.h"
#include "wirehub/wirehub.h"

namespace s_core {
using namespace s_logger;
namespace {

void trace(const wchar_t* text) {
  log_s(text, L"", 0, TRACE);
}

// A held object with a reference for the caller.
template <class T> T* lend(T* object) {
  // A null member passes through without a reference, so callers check for null before using it
  // and release what they get.
  if (object)
    object->add_ref();
  return object;
}

unsigned tick_count_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Whole seconds plus truncated milliseconds, e.g. 12 s and 345678901 ns give 12345; the product
  // wraps when cast to unsigned.
  return unsigned(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

} // namespace

s_main::s_services s_main::real_services() {
  // Braced in the field order of `s_services`, so each factory lands in the member of the same
  // role.
  return {create_configuration,          s_graph::create_double_buffer,
          s_graph::try_use_fbo,          s_proto::create_storage_packets,
          create_profile_object,         s_resources::create_lexhub,
          s_resources::create_theme_mgr, s_devices::create_unitmaster,
          s_io::create_wirehub};
}

s_main::s_main(s_services services) : m_services(std::move(services)) {}

s_main::~s_main() {
  // Deleted without its last release (never by the programs): a device
  // controller's report is in the log already.
  release_services();
}

void s_main::last_release() {
  // The members are released before `delete`, and the exception is rethrown only afterwards. The
  // caller sees it while no member of the deleted object is touched again.
  const std::exception_ptr leak = release_services();
  delete this;
  if (leak)
    std::rethrow_exception(leak);
}

std::exception_ptr s_main::release_services() {
  std::exception_ptr leak;
  safe_release(m_languages);
  try {
    // Only the device controller's release is caught, so the releases after it still run when it
    // reports a held device.
    safe_release(m_units);
  } catch (...) {
    leak = std::current_exception();
  }
  safe_release(m_links);
  safe_release(m_themes);
  safe_release(m_profile);
  safe_release(m_storage);
  safe_release(m_renderer);
  safe_release(m_config);
  return leak;
}

bool s_main::init(const wchar_t* base_folder, const wchar_t* config_file, bool allow_syscolors) {
  trace(L"Begin create App configuration");
  // A failure at any step returns false; whatever was made before it stays held until the last
  // release.
  if (!(m_config = m_services.configuration(base_folder)))
    return false;
  trace(L"create_configuration ... OK");
  if (!m_config->load_configuration(config_file))
    return false;
  trace(L"load_configuration ... OK");
  if (!(m_renderer = m_services.surface()))
    return false;
  // The surface is made first, then render-to-texture is allowed or refused from the loaded file;
  // this call has no result to check.
  m_services.use_fbo(m_config->get_try_fbo());
  trace(L"create_double_buffer ... OK");
  if (!(m_storage = m_services.storage()))
    return false;
  trace(L"s_proto::s_storage_packets ... OK");
  if (!(m_profile = m_services.profile()))
    return false;
  trace(L"create_profile_object ... OK");
  if (!m_config->initialise_profile(m_profile))
    return false;
  trace(L"initialise_profile... OK");
  if (!(m_languages = m_services.languages()))
    return false;
  trace(L"create_lexhub... OK");
  if (!m_config->initialize_languages(m_languages))
    return false;
  trace(L"initialize_languages... OK");
  // The embedded display leaves the system colours alone whatever the file says.
  const bool change_syscolors = m_config->get_change_syscolors() && allow_syscolors;
  if (!(m_themes = m_services.themes(change_syscolors)))
    return false;
  trace(L"create_theme_mgr... OK");
  return m_config->initialize_theme(m_themes);
}

bool s_main::init_modules() {
  trace(L"Start initialization modules App");
  // A failure after the configuration still lets this run; only a missing configuration stops it.
  if (!m_config)
    return false; // init did not get as far as the configuration
  // When the controller is made but its configuration fails, it stays held and is released later
  // with the rest.
  if (!(m_units = m_services.units()) || !m_config->initialize_devices(m_units))
    return false;
  trace(L"initialize_devices... OK");
  if (!(m_links = m_services.links()) || !m_config->initialize_io(m_links))
    return false;
  trace(L"initialize_io... OK");
  // Devices read their settings before any link exists, and have their links
  // before they get the store.
  m_units->bind_links(m_links);
  trace(L"links binded");
  // Mode 0 with this controller as listener, so `on_device` gives each device the packet store.
  m_units->enum_devices(nullptr, this, 0);
  return true;
}

bool s_main::apply_screen(i_window* window) {
  return m_config && m_config->apply_screen(window);
}

bool s_main::init_renderer(s_graph::i_gl_target* window) {
  return m_renderer && m_renderer->init(window);
}

void s_main::tick(unsigned elapsed_ms) {
  // Stored first because `on_device` reads it for every device in mode 1.
  m_last_tick = elapsed_ms;
  if (m_units)
    m_units->enum_devices(nullptr, this, 1);
}

void s_main::on_device(const wchar_t*, const wchar_t*, s_devices::i_device* device, int mode) {
  if (!device)
    return;
  if (mode == 0)
    device->set_storage(m_storage);
  else if (mode == 1)
    device->tick(m_last_tick);
}

void s_main::enum_devices(const wchar_t* type_filter, s_devices::i_device_enum* listener, int mode) {
  if (m_units && listener)
    m_units->enum_devices(type_filter, listener, mode);
}

s_graph::i_double_buffer* s_main::get_renderer() {
  return lend(m_renderer);
}

s_resources::i_language* s_main::get_language() {
  // No `lend` here: the language controller's `get_language` supplies the caller's reference
  // itself.
  return m_languages ? m_languages->get_language() : nullptr;
}

i_config* s_main::get_config() {
  return lend(m_config);
}

s_resources::i_theme_mgr* s_main::get_theme_mgr() {
  return lend(m_themes);
}

s_resources::i_lang_controller* s_main::get_lang_controller() {
  return lend(m_languages);
}

i_profile* s_main::get_profile() {
  return lend(m_profile);
}

s_devices::i_unitmaster* s_main::get_unitmaster() {
  return lend(m_units);
}

s_proto::i_storage_packets* s_main::get_storage() {
  return lend(m_storage);
}

void s_main::find_files(const wchar_t* folder, const wchar_t* mask, i_listen_filenames* listener) {
  if (!folder || !mask || !listener)
    return;
  // Each path is passed on as it is found; the file test shows a listener may remove it inside the
  // callback.
  find_matching_files(folder, mask,
                      [listener](const std::wstring& path) { listener->on_file_name(path.c_str()); });
}

int s_main::remove_file(s_result* result, const wchar_t* path) {
  // Files only, as the lists that call it hold files: a folder is refused.
  const int removed = path ? ::unlink(s_platform::native_path(path).c_str()) : -1;
  // The result is written only on failure; a success leaves the caller's earlier values untouched.
  if (removed != 0 && result) {
    result->code = fourcc("DFMO");
    result->detail = removed;
  }
  return removed;
}

i_main* create_main_object() {
  std::srand(tick_count_ms());
  // The object starts with no services made; `init` must run before anything else is useful.
  return new (std::nothrow) s_main();
}

} // namespace s_core
