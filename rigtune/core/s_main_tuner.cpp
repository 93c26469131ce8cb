/*
 * Runs the configuration utility's core through its life. init makes the editable configuration,
 * reads the file (or starts empty and keeps an unreadable file aside), makes the packet store,
 * fills the six single records and subscribes to the reply types. init_modules then makes the link
 * and device controllers through the factories, loads every known module, renumbers repeated
 * device ids and checks what a save would lose, and last remembers the model as saved. init must
 * run before init_modules, which answers false without a configuration. The destructor
 * unsubscribes before it tears down the lists and releases each reference it holds.
 */
#include "rigtune/core/s_main_tuner.h"

#include <sys/stat.h>

#include <cerrno>
#include <new>

#include "platform/paths.h"
#include "platform/wformat.h"
#include "rigtune/core/default_records.h"
#include "rigtune/core/module_tables.h"
#include "shared/fourcc.h"
#include "shared/i_link.h"
#include "shared/i_unitmaster.h"
#include "shared/i_wirehub.h"
#include "shared/packet_types.h"
#include "shared/s_logger.h"
#include "storage/s_storage_packets.h"
#include "unitmaster/unitmaster.h"
#include "wirehub/wirehub.h"

namespace s_core::s_rigtune {
using namespace s_logger;
namespace {

// The replies the core merges, in the order it subscribes to them; the
// messages say which calibration was done.
constexpr uint32_t reply_types[] = {s_proto::packet_type::ssn1.code, s_proto::packet_type::scn1.code,
                                    s_proto::packet_type::sis1.code, s_proto::packet_type::cfs1.code,
                                    s_proto::packet_type::mes1.code};

// The process's one core, made on demand by get_main_tuner and released by delete_main_tuner.
s_main_tuner* g_main_tuner = nullptr;

// Only a file that is certainly not there reads as missing: one that cannot
// be looked at is there for all the utility knows.
bool file_exists(const std::wstring& path) {
  struct stat st {};
  // stat succeeding means the file is there; failing with ENOENT or ENOTDIR means it is certainly
  // not. Any other failure, such as a denied search permission, counts as present, so the file
  // goes to load_configuration and, if that fails, is kept aside instead of being replaced by the
  // empty model's first save.
  return ::stat(s_platform::native_path(path).c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

} // namespace

// The default constructor argument, so only tests name other factories.
const s_main_tuner::s_controller_factories s_main_tuner::real_controllers = {s_io::create_wirehub,
                                                                             s_devices::create_unitmaster};

s_main_tuner::s_main_tuner(const s_controller_factories& factories) : m_factories(factories) {}

s_main_tuner::~s_main_tuner() {
  // Unsubscribing waits for a reply being merged; none comes after.
  if (m_store)
    for (uint32_t type :
         {s_proto::packet_type::mes1.code, s_proto::packet_type::cfs1.code, s_proto::packet_type::scn1.code,
          s_proto::packet_type::sis1.code, s_proto::packet_type::ssn1.code})
      m_store->remove_listener(type, this);
  // The tuners go before m_links is released further down, because release_tuners removes the
  // search link through that wirehub.
  if (m_config)
    m_config->release_tuners(m_links);
  m_nmea_devices.clear();
  {
    t_lock lock(m_lock);
    m_transceivers.clear();
  }
  // Each port holds one reference to its link, released here while the wirehub that made the links
  // is still held.
  for (auto& port : m_ports)
    safe_release(port->link);
  m_ports.clear();
  safe_release(m_store);
  safe_release(m_units);
  safe_release(m_links);
  safe_release(m_config);
}

bool s_main_tuner::init(const wchar_t* base_folder, const wchar_t* file_name, bool) {
  log_s(L"Begin create ZuveVed configuration", L"", 0, TRACE);
  // An allocation failure answers false before anything else is made.
  m_config = new (std::nothrow) s_config_tuner(base_folder);
  if (!m_config)
    return false;
  // Set before any loading: while the core pointer is null, s_config_tuner drops every link and
  // device it is told about, and the lists would stay empty.
  m_config->set_core(this);
  m_file_name = file_name ? file_name : L"";
  const std::wstring path = m_config->module_file(m_file_name);
  // A missing file leaves m_keep_before_save false: with nothing on disk there is nothing to copy
  // aside.
  if (!file_exists(path)) {
    // A fresh installation: nothing to read, nothing wrong.
    log_f(L"No configuration file '%s' yet: the utility starts with an empty configuration", L"", 0, INFO,
          path.c_str());
  } else if (m_config->load_configuration(m_file_name.c_str())) {
    log_s(L"load_configuration ... OK", L"", 0, TRACE);
  } else {
    log_s(L"load_configuration ... Error parse config file", L"", 0, TRACE);
    // A file that is there but cannot be read must not be lost to the empty
    // model's first save.
    m_keep_before_save = true;
    log_f(L"Configuration cannot be read, kept until saved over: '%s'", L"", 0, WARNING, path.c_str());
    show_warning(s_platform::format_wide(
        2048,
        L"The configuration file '%s' cannot be read (see the log file).\n"
        L"The utility starts with an empty configuration. The file is kept: before it is saved over, "
        L"it is copied to '%s'.",
        path.c_str(), (path + L".bak").c_str()));
  }
  // Kept even when the file is missing (then none), so that a later write can tell whether the
  // file changed meanwhile.
  remember_file();
  m_store = s_proto::create_storage_packets();
  if (!m_store)
    return false;
  log_s(L"s_proto::s_storage_packets ... OK", L"", 0, TRACE);
  // Must run before init_modules: set_kosval, reached from on_device while devices are read, names
  // m_kosval.device_id as the user of its ports, and that id comes from here.
  fill_single_records();
  // Subscribing comes last, after the store and the records exist, so on_packet never meets a
  // record still unfilled.
  for (uint32_t type : reply_types)
    m_store->add_listener(type, this, 0xFFFFFFFFu);
  return true;
}

void s_main_tuner::fill_single_records() {
  // Gives a record its fixed id and module path, then applies its defaults; for example m_player
  // becomes "PLY1" with the player module's path before fill_player_defaults runs.
  const auto set = [](auto& record, const wchar_t* id, const wchar_t* type, auto fill) {
    record.device_id = id;
    record.module_path = device_module_path(type);
    fill(record);
  };
  set(m_player, L"PLY1", type_player, fill_player_defaults);
  set(m_recorder, L"REC1", type_recorder, fill_recorder_defaults);
  set(m_time, L"TME1", type_time, fill_time_defaults);
  set(m_ridivi, L"NET1", type_ridivi, fill_ridivi_defaults);
  set(m_kosval, L"KSV1", type_kosval, fill_kosval_defaults);
  set(m_converter, L"CNV1", type_recaster, fill_converter_defaults);
}

bool s_main_tuner::init_modules() {
  log_s(L"Start initialization modules ZuveVed", L"", 0, TRACE);
  // Logs at ERROR, shows the text and answers false; a controller already made stays held and the
  // destructor releases it.
  const auto fail = [this](const wchar_t* text) {
    log_s(text, L"", 0, ERROR);
    show_error(text);
    return false;
  };
  if (!m_config)
    return false;
  if (!(m_links = m_factories.links()))
    return fail(L"Cannot create IO mgr.\nFor additional info see log file.");
  if (!m_config->initialize_io(m_links))
    return fail(L"Cannot initialing IO mgr.\nFor additional info see log file.");
  log_s(L"initialize_io... OK", L"", 0, TRACE);
  if (!(m_units = m_factories.units()))
    return fail(L"Cannot create Dev mgr.\nFor additional info see log file.");
  if (!m_config->initialize_devices(m_units)) {
    std::wstring modules;
    // The same rule initialize_devices fails on: an absent group that is not a repeated id and
    // belongs to a known module. Two such modules A and B give "'A', 'B'".
    for (const s_absent_devices& absent : m_config->get_absent_devices())
      if (!absent.repeated_id && is_known_device_module(absent.module))
        modules += (modules.empty() ? L"'" : L", '") + absent.module + L"'";
    if (modules.empty())
      return fail(L"Cannot initialing Dev mgr.\nFor additional info see log file.");
    return fail((L"Cannot initialing Dev mgr: the device module " + modules +
                 L" of the configuration cannot be loaded.\nFor additional info see log file.")
                    .c_str());
  }
  log_s(L"initialize_devices... OK", L"", 0, TRACE);
  // A known module the configuration does not use only warns: its devices just cannot be added.
  for (const std::wstring& module : m_config->unloaded_modules())
    show_warning(L"The device module '" + module +
                 L"' cannot be loaded: devices of it cannot be added.\nFor additional info see log file.");
  // Order matters: kept ids seed the renumbering; renumbering sets m_keep_before_save, so
  // keep_what_a_save_would_lose then stays silent; remember_saved last makes the renumbered model
  // the baseline differs_from_saved compares against.
  remember_kept_ids();
  renumber_repeated_ids();
  keep_what_a_save_would_lose();
  remember_saved();
  return true;
}

void s_main_tuner::keep_what_a_save_would_lose() {
  if (m_keep_before_save)
    return; // a file that could not be read, or whose ids were renumbered, is kept and said already
  const std::vector<std::wstring> lost = what_a_save_loses();
  if (lost.empty())
    return;
  m_keep_before_save = true;
  m_file_differs = true;
  const std::wstring path = m_config->module_file(m_file_name);
  // At most 100 losses are logged and 8 shown; with 10 the dialog lists 8 and adds "... and 2
  // more".
  constexpr size_t logged = 100, shown = 8;
  std::wstring list;
  for (size_t i = 0; i < lost.size() && i < logged; ++i) {
    log_f(L"Not kept by a save of '%s': %s", L"", 0, WARNING, path.c_str(), lost[i].c_str());
    if (i < shown)
      list += L"\n" + lost[i];
  }
  if (lost.size() > shown)
    list += s_platform::format_wide(128, L"\n... and %d more (see the log file)", int(lost.size() - shown));
  show_warning(s_platform::format_wide(
      4096,
      L"The configuration file '%s' holds what the utility cannot keep as it is written:%s\n"
      L"A save writes what the utility could read. The file is kept: before it is saved over, it is copied "
      L"to '%s'.",
      path.c_str(), list.c_str(), (path + L".bak").c_str()));
}

void s_main_tuner::renumber_repeated_ids() {
  std::wstring renumbered;
  {
    t_lock lock(m_lock);
    // The first holder of an id keeps it: the devices of other modules, the
    // single records, then transceivers and NMEA devices in file order.
    std::set<std::wstring> taken = m_kept_device_ids;
    // The ids of the six single records are taken first, so a transceiver or NMEA device repeating
    // one of them is the holder renumbered.
    for (const s_device_record* record : {&m_player, &m_recorder, &m_time, &m_converter})
      taken.insert(record->device_id);
    taken.insert(m_ridivi.device_id);
    taken.insert(m_kosval.device_id);
    const auto keep_or_renumber = [&](std::wstring& id, const std::wstring& link_id, const wchar_t* kind) {
      // insert answers false when the id is already held. Two transceivers with "DEV1": the first
      // keeps it, the second gets a free "DEV%d" id and its port's user follows it.
      if (taken.insert(id).second)
        return;
      const std::wstring repeated = id;
      // m_lock is recursive, so helpers called while it is held here may take it again.
      if (!generate_device_id(id)) {
        log_f(L"Device id '%s' is used twice and no other id is free", L"", 0, ERROR, repeated.c_str());
        return;
      }
      taken.insert(id);
      // The port's user follows the new id, or the port would name a device that no longer holds
      // it.
      set_port_user_locked(link_id, id);
      log_f(L"Device id '%s' is used twice: the %s is renumbered '%s'", L"", 0, WARNING, repeated.c_str(),
            kind, id.c_str());
      renumbered +=
          s_platform::format_wide(256, L"\n'%s': the %s is now '%s'", repeated.c_str(), kind, id.c_str());
    };
    for (auto& record : m_transceivers)
      keep_or_renumber(record->config.source_id, record->entry.link_id, L"transceiver");
    for (auto& record : m_nmea_devices)
      keep_or_renumber(record->device_id, record->link_id, L"NMEA device");
  }
  if (renumbered.empty())
    return;
  // The file as it was stays beside the one saved with the new ids.
  m_keep_before_save = true;
  // Called after the lock's scope ends: the core never notifies observers while it holds m_lock.
  notify_port_observers();
  show_warning(L"Device ids used twice in the configuration were renumbered (saving writes the new ids):" +
               renumbered);
}

void s_main_tuner::remember_kept_ids() {
  t_lock lock(m_lock);
  const s_config_data& data = m_config->data();
  // Groups of modules the utility does not edit are written back as read; their ids are collected
  // so that new ids and renumbering avoid them.
  for (const s_links_group& group : data.links_groups)
    if (!is_known_link_module(group.module))
      for (const s_link_entry& link : group.links)
        m_kept_link_ids.insert(link.id);
  for (const s_device_group& group : data.device_groups)
    if (!is_known_device_module(group.module))
      for (const s_device_entry& device : group.devices)
        m_kept_device_ids.insert(device.id);
}

i_config* s_main_tuner::get_config() {
  // The caller gets its own reference; null stays null when init has not made the configuration.
  if (m_config)
    m_config->add_ref();
  return m_config;
}

int s_main_tuner::remove_file(s_result* result, const wchar_t*) {
  if (result) {
    result->code = fourcc("DFMO");
    result->detail = -1;
  }
  return -1;
}

s_devices::i_unitmaster* s_main_tuner::get_unitmaster() {
  if (m_units)
    m_units->add_ref();
  return m_units;
}

s_proto::i_storage_packets* s_main_tuner::get_storage() {
  if (m_store)
    m_store->add_ref();
  return m_store;
}

void s_main_tuner::show_error(const std::wstring& text) {
  if (m_messages)
    m_messages->show_error(text);
}

void s_main_tuner::show_warning(const std::wstring& text) {
  if (m_messages)
    m_messages->show_warning(text);
}

void s_main_tuner::set_recorder(const s_device_record& record) {
  // Only the children are taken; the id and module path from fill_single_records stay, and
  // likewise in the three setters below.
  m_recorder.children = record.children;
}

void s_main_tuner::set_player(const s_device_record& record) {
  m_player.children = record.children;
}

void s_main_tuner::set_time_device(const s_device_record& record) {
  m_time.children = record.children;
}

void s_main_tuner::set_converter(const s_device_record& record) {
  m_converter.children = record.children;
}

void s_main_tuner::set_ridivi(const s_ridivi_record& record) {
  // Copied field by field, so the record's device_id and module_path keep their values from
  // fill_single_records.
  m_ridivi.enabled = record.enabled;
  m_ridivi.group_address = record.group_address;
  m_ridivi.group_port = record.group_port;
  m_ridivi.server_port = record.server_port;
  m_ridivi.server = record.server;
  m_ridivi.forced_start = record.forced_start;
  m_ridivi.packs = record.packs;
}

void s_main_tuner::set_kosval(const s_kosval_record& record) {
  m_kosval.enabled = record.enabled;
  m_kosval.external_link_id = record.external_link_id;
  m_kosval.builtin_link_id = record.builtin_link_id;
  m_kosval.navblock = record.navblock;
  m_kosval.trnblock = record.trnblock;
  // Both of its ports name the device as their user, so neither reads as free.
  set_port_user(m_kosval.external_link_id, m_kosval.device_id);
  set_port_user(m_kosval.builtin_link_id, m_kosval.device_id);
}

s_main_tuner* get_main_tuner() {
  // When the allocation fails, null is returned and the next call tries again.
  if (!g_main_tuner)
    g_main_tuner = new (std::nothrow) s_main_tuner;
  return g_main_tuner;
}

void delete_main_tuner() {
  safe_release(g_main_tuner);
}

} // namespace s_core::s_rigtune
