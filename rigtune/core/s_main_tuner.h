#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "rigtune/core/i_config_tuner.h"
#include "rigtune/core/observer_list.h"
#include "rigtune/core/s_config_tuner.h"
#include "rigtune/core/tuner_listeners.h"
#include "rigtune/core/tuner_records.h"
#include "shared/i_main.h"
#include "shared/i_storage_packets.h"

namespace s_core::s_devices {
class i_unitmaster;
}
namespace s_core::s_io {
class i_link_enumerator_listener;
class i_wirehub;
} // namespace s_core::s_io

namespace s_core::s_rigtune {

// The configuration utility's own small core: the editable configuration,
// the link and device controllers (no device is ever created), a packet
// store through which the sounder tuner's replies arrive, every list the
// pages edit (ports, transceivers, NMEA devices) and the six single device
// records; it hands out ids, tells the pages when lists change, and writes
// the configuration back.
//
// Threads: the user-interface thread does everything; the packet store's
// dispatcher thread merges search and service replies (on_packet), adding
// transceivers and ports. m_lock (recursive) guards the transceiver, port
// and NMEA lists and every record's fields that replies change; observers
// are called without it (observer_list.h gives the order of the two kinds
// of lock). The single records and the configuration data belong to the
// user-interface thread.
class s_main_tuner final : public i_main, public i_config_tuner, public s_proto::i_listener_event_packet {
public:
  // How init_modules makes the link and device controllers; tests put their
  // own in front of the real ones.
  struct s_controller_factories {
    s_io::i_wirehub* (*links)();
    s_devices::i_unitmaster* (*units)();
  };
  static const s_controller_factories real_controllers;

  explicit s_main_tuner(const s_controller_factories& factories = real_controllers);
  ~s_main_tuner() override;

  // Where the core's messages to the user go; may stay null (then only logged).
  void set_user_messages(i_user_messages* messages) { m_messages = messages; }

  // Loads the configuration from base folder + file name (a file that cannot
  // be read starts an empty model: the user is told, and the file is kept
  // until the first save, which copies it to "<file>.bak" first), makes the
  // packet store and fills the single records with their defaults. False
  // only when the store cannot be made. The flag is not used.
  bool init(const wchar_t* base_folder, const wchar_t* file_name, bool allow_syscolors) override;
  // Makes the link and device controllers and reads the configured links and
  // devices into the lists; loads every module the utility knows. A failure
  // is shown to the user and answers false.
  bool init_modules() override;

  // Not counted: valid while the core lives.
  s_config_tuner* config() { return m_config; }
  s_io::i_wirehub* links() { return m_links; }
  // Each with a reference added, which the caller releases.
  i_config* get_config() override;
  s_devices::i_unitmaster* get_unitmaster() override;
  s_proto::i_storage_packets* get_storage() override;

  // The display's services do not exist here: no screen, renderer, language,
  // theme or profile store; no device is ever created, so nothing ticks or
  // is walked; no file is found, and none is removed (-1 with "DFMO").
  bool apply_screen(i_window*) override { return true; }
  s_graph::i_double_buffer* get_renderer() override { return nullptr; }
  bool init_renderer(s_graph::i_gl_target*) override { return false; }
  void tick(unsigned) override {}
  s_resources::i_language* get_language() override { return nullptr; }
  s_resources::i_theme_mgr* get_theme_mgr() override { return nullptr; }
  s_resources::i_lang_controller* get_lang_controller() override { return nullptr; }
  i_profile* get_profile() override { return nullptr; }
  void enum_devices(const wchar_t*, s_devices::i_device_enum*, int) override {}
  void find_files(const wchar_t*, const wchar_t*, i_listen_filenames*) override {}
  int remove_file(s_result* result, const wchar_t* path) override;

  // i_config_tuner: what the model reads and what searches find.
  void add_port(const std::wstring& type_name, s_io::i_link* link) override;
  void add_transceiver(const s_transceiver_entry& entry, const s_data::s_cfg_sounder_struct& config,
                       int32_t state) override;
  void on_transceiver_found(const s_transceiver_entry& entry, const s_data::s_cfg_sounder_struct& config,
                            const std::wstring& link_module_path, const s_link_entry& link_entry) override;
  void add_nmea_device(const s_nmea_device_record& record) override;
  void set_recorder(const s_device_record& record) override;
  void set_player(const s_device_record& record) override;
  void set_time_device(const s_device_record& record) override;
  void set_ridivi(const s_ridivi_record& record) override;
  void set_kosval(const s_kosval_record& record) override;
  void set_converter(const s_device_record& record) override;

  // Ports. create_port writes a new "LINK%d" id into the entry and makes the
  // link with the module; false when no id is free or the link is refused.
  bool create_port(s_link_entry& entry, const std::wstring& link_module_path);
  void remove_port(const std::wstring& link_id);
  // The port's user becomes "FREE".
  void free_port(const std::wstring& link_id);
  // Gives the port whose link id is entry.id the entry's port and parameter
  // text; false when there is no such port.
  bool configure_port(const s_link_entry& entry);
  void set_port_user(const std::wstring& link_id, const std::wstring& user);
  void enum_ports(i_links_enumerator_listener* listener);
  void enumerate_serial_ports(s_io::i_link_enumerator_listener* listener);
  // The Ports page's change callback (one at most; null removes it).
  void set_port_observer(i_links_event_listener* observer) { m_port_observers.replace(observer); }

  // Transceivers.
  s_transceiver_record* find_transceiver_by_sn(uint32_t serial_number);
  void remove_transceiver(const std::wstring& device_id);
  void clear_transceivers();
  void enum_transceivers(i_trns_enumerator_listener* listener);
  // Before a search: drops every transceiver that is not installed and marks
  // the installed ones offline.
  void drop_uninstalled_transceivers();
  void add_transceiver_observer(i_trns_enumerator_listener* observer) { m_trn_observers.add(observer); }
  void remove_transceiver_observer(i_trns_enumerator_listener* observer) { m_trn_observers.remove(observer); }
  void notify_transceiver_observers();
  // The page's edits of a record, made under the lock that replies take.
  void set_transceiver_state(const std::wstring& device_id, int32_t state);
  void set_thermistor(const std::wstring& device_id, uint32_t sensor_type, double sha, double shb,
                      double shc);

  // Search and service commands (the exchange ends with release_tuners).
  bool search_transceivers(const std::wstring& broadcast_address);
  void release_tuners();
  bool change_ip(const s_transceiver_record& record, uint8_t ip1, uint8_t ip2, uint8_t ip3, uint8_t ip4);
  // Channel 0 LF, 1 HF.
  bool change_user_frequency(const s_transceiver_record& record, uint32_t frequency, uint8_t channel);
  bool calibrate_thermistor(const s_transceiver_record& record, int16_t value, uint8_t flag);
  // Whether the last service command sent was answered (a change reply from
  // its transceiver, or a done calibration): empty when none was sent since
  // the last call. A command nobody answered is logged at WARNING. The page
  // asks once its wait is over.
  std::optional<bool> take_command_answer();
  // Whether the answer came meanwhile, without ending the wait for it.
  bool command_answered();
  // Transceivers that answered a change at a new address have moved: the
  // file follows each one it holds at once, the rest of the sheet's work
  // left unsaved (the file as last saved, with only the moved ports and
  // addresses changed). Empty when that is done or nothing moved; otherwise
  // what the user is told (the file could not be written, and why). The
  // page calls it once its wait is over. Moves the file could not take stay
  // unwritten until a save writes the sheet, write_unwritten_moves writes
  // them or drop_unwritten_moves gives them up.
  std::wstring follow_moves();
  // The moves the file has not taken ("DEV1 to 10.0.0.9, ..."); empty when
  // none.
  std::wstring unwritten_moves() const;
  // Writes them into the file as last saved, nothing else; empty when done,
  // otherwise what the user is told.
  std::wstring write_unwritten_moves();
  // The file keeps the old addresses (a WARNING line names the moves).
  void drop_unwritten_moves();

  // NMEA devices. create_nmea_device adds one with a new "DEV%d" id; false
  // (logged) when none is free.
  bool create_nmea_device();
  // Its port's user becomes "FREE".
  void remove_nmea_device(const std::wstring& device_id);
  // A page edits a copy of a device and puts it back by its id; false when
  // the device is gone. Putting it back tells no observer: the page that
  // edits it shows the change itself.
  bool get_nmea_device(const std::wstring& device_id, s_nmea_device_record& copy);
  bool update_nmea_device(const s_nmea_device_record& record);
  void enum_nmea_devices(i_nmeas_enumerator_listener* listener);
  void clear_nmea_devices();
  void add_nmea_observer(i_nmeas_enumerator_listener* observer) { m_nmea_observers.add(observer); }
  void remove_nmea_observer(i_nmeas_enumerator_listener* observer) { m_nmea_observers.remove(observer); }
  void notify_nmea_observers();

  // Ids: "LINK%d" and "DEV%d", 1 to 999; false when none is free.
  bool generate_link_id(std::wstring& id);
  bool generate_device_id(std::wstring& id);
  bool is_device_id_used(const std::wstring& id);

  // Writes the configuration file from the lists and records, keeping the
  // device and link groups of modules the utility does not edit. A failure
  // is shown to the user and answers false; the file on disk then stays as
  // it was. Ports no device uses are not written: one newly left out so is
  // asked about first, and No answers false with nothing written.
  bool save_configuration();
  // Whether a save now would write otherwise than the last save (or, before
  // any, than the start-up's reading of the file), or would newly leave a
  // port out: what Apply follows.
  bool differs_from_saved();

  // The single records, edited in place by the pages.
  s_device_record& player() { return m_player; }
  s_device_record& recorder() { return m_recorder; }
  s_device_record& time_device() { return m_time; }
  s_device_record& converter() { return m_converter; }
  s_ridivi_record& ridivi() { return m_ridivi; }
  s_kosval_record& kosval() { return m_kosval; }

  // Search and service replies, on the packet store's dispatcher thread.
  void on_packet(s_proto::i_packet* packet) override;

private:
  using t_lock = std::lock_guard<std::recursive_mutex>;
  // What answers a service command.
  enum class e_awaited { none, change, calibration };

  void fill_single_records();
  void remember_kept_ids();
  // A device id the configuration gives twice would be written back twice,
  // and the display program would start one device in place of two: every
  // holder after the first gets a new id, and the user is told.
  void renumber_repeated_ids();
  void show_error(const std::wstring& text);
  void show_warning(const std::wstring& text);

  // With m_lock held.
  void add_transceiver_locked(const s_transceiver_entry& entry, const s_data::s_cfg_sounder_struct& config,
                              int32_t state);
  bool set_port_user_locked(const std::wstring& link_id, const std::wstring& user);
  bool remove_port_locked(const std::wstring& link_id);
  bool create_port_locked(s_link_entry& entry, const std::wstring& link_module_path);
  s_port_record* find_port_locked(const std::wstring& link_id);

  void on_change_reply(const s_data::s_chgset_sounder_struct& reply);
  // Gives the Free transceivers their ids, ports and places in the order of
  // their serial numbers (with m_lock held).
  void order_found_locked();
  // Points the record's port at the record's address (with m_lock held).
  void move_link_locked(const s_transceiver_record& record);
  // A transceiver that answered at a new address.
  struct s_moved {
    uint32_t serial_number = 0;
    std::wstring device_id;
    std::array<uint8_t, 4> from{}, to{};
  };
  // The moved transceiver's address and port in `data`, when it holds the
  // transceiver (by its serial number); false when it does not.
  static bool move_in(s_config_data& data, const s_moved& moved);
  // Writes `data` in the file's place (its earlier form kept aside first
  // when it must be); empty, or why it could not.
  std::wstring write_data(s_config_data& data);
  // The moves the file holds written into it, the file as last saved;
  // those it could not take join m_unwritten. Empty, or what the user is
  // told.
  std::wstring write_moves(const std::vector<s_moved>& moved);
  // Two LAN ports of `data` that would take the same datagrams (the same
  // listen port and sender filter): what the user is told, or empty.
  static std::wstring shared_receive_refusal(const s_config_data& data);
  // A LAN port of `data` listening where network sharing does (its group's
  // UDP port, its server's TCP port): what the user is told, or empty.
  std::wstring sharing_port_refusal(const s_config_data& data) const;
  void on_config_reply(const s_data::s_cfg_sounder_struct& reply);
  void on_identity_reply(const s_data::s_id_sn_sounder_struct& reply);
  void on_search_reply(const s_data::s_search_sounder_struct& reply);
  void on_message(const s_data::s_message_struct& message);

  // Runs a service command on the record's link; false when it has none.
  template <class F>
  bool command(const s_transceiver_record& record, e_awaited answer, const wchar_t* name, F send);
  // Copies the file as it is to "<file>.bak"; false with the user's
  // message set when that fails.
  bool keep_file_aside(std::wstring& failure);
  // The file's text as a save would write it now (empty when it cannot be
  // made), with the data it is made of when asked; and those kept as what
  // the file holds.
  // A port a save leaves out: no saved device uses it.
  struct s_left_out {
    std::wstring type_name;
    s_link_entry entry;
    bool operator==(const s_left_out&) const = default;
  };
  std::string composed_text(s_config_data* composed = nullptr, std::vector<s_left_out>* left_out = nullptr);
  // The ports a save would leave out now that the last save (or the file as
  // read) did not leave out as they are: ports added or edited since, or
  // given up by their device. Unsaved work, and asked about by a save.
  std::vector<s_left_out> newly_left_out();
  // True when there are none, or the user lets the save go on without them.
  bool may_leave_ports_out();
  static std::string text_of(s_config_data& data);
  void remember_saved();
  // The file as a save would write it now, against the file as it is: what
  // the save would leave out or write otherwise (config_losses.h).
  std::vector<std::wstring> what_a_save_loses();
  // Tells the user what a save would lose, and keeps the file aside.
  void keep_what_a_save_would_lose();
  // The file's groups rebuilt from the lists and records into `data`.
  void compose_locked(s_config_data& data);
  // Rebuilds the configuration's groups and writes the file.
  bool write_file_locked();
  // " (the folder cannot be written: <reason>)" when the program folder
  // takes no file; empty otherwise.
  std::wstring folder_refusal();
  // " (the file cannot be written: <reason>)" when the file is there and
  // this account may not write it; empty otherwise.
  std::wstring file_refusal();
  // Why the last write failed, as the user reads it: the folder's refusal,
  // or else what the write met (" (write: No space left on device)").
  std::wstring write_refusal();
  void notify_port_observers();
  // Keeps the file's bytes as they are now, as what was last read or
  // written.
  void remember_file();
  // True when the file is as it was last read or written (or is not there
  // to read), or when the user lets a write go over what was changed in it
  // meanwhile (a hand edit).
  bool may_write_over_file();

  std::recursive_mutex m_lock; // guards the lists and records (the class comment)
  const s_controller_factories m_factories;
  i_user_messages* m_messages = nullptr;
  s_config_tuner* m_config = nullptr;            // one reference
  s_devices::i_unitmaster* m_units = nullptr;    // one reference
  s_io::i_wirehub* m_links = nullptr;            // one reference
  s_proto::i_storage_packets* m_store = nullptr; // one reference
  std::wstring m_file_name;
  // The file could not be read, or holds what a save would lose: it is
  // copied aside before it is first saved over.
  bool m_keep_before_save = false;
  std::string m_saved_text;                 // composed_text() at start-up or at the last save
  s_config_data m_saved_data;               // what that text is made of (user-interface thread)
  std::vector<s_left_out> m_saved_left_out; // the ports that text leaves out
  // The file as read holds what a save writes otherwise (a value read as
  // its default, an element the utility does not know): the sheet differs
  // from it until it is written.
  bool m_file_differs = false;

  // The file's bytes as last read or written; none while there is no file.
  std::optional<std::vector<uint8_t>> m_file_seen;

  // Transceivers moved since follow_moves last took them (under m_lock).
  std::vector<s_moved> m_moved;
  // Moves the file could not take (user-interface thread).
  std::vector<s_moved> m_unwritten;

  // The answer the last service command waits for (under m_lock).
  struct s_awaited {
    e_awaited kind = e_awaited::none;
    uint32_t serial_number = 0;
    std::wstring device_id;
    const wchar_t* command = L"";
    bool answered = false;
  } m_awaited;

  std::vector<std::unique_ptr<s_port_record>> m_ports;
  std::vector<std::unique_ptr<s_transceiver_record>> m_transceivers;
  std::vector<std::unique_ptr<s_nmea_device_record>> m_nmea_devices;
  // Ids that groups of modules the utility does not edit hold; new ids avoid them.
  std::set<std::wstring> m_kept_link_ids;
  std::set<std::wstring> m_kept_device_ids;

  s_device_record m_player, m_recorder, m_time, m_converter;
  s_ridivi_record m_ridivi;
  s_kosval_record m_kosval;

  s_observer_list<i_links_event_listener> m_port_observers;
  s_observer_list<i_trns_enumerator_listener> m_trn_observers;
  s_observer_list<i_nmeas_enumerator_listener> m_nmea_observers;
};

// The process's one core, made on the first call (null when memory runs out).
s_main_tuner* get_main_tuner();
// Releases it at exit.
void delete_main_tuner();

} // namespace s_core::s_rigtune
