#pragma once
#include <cstdint>
#include <string>

#include "shared/i_device.h"
#include "shared/i_device_enum.h"
#include "shared/i_storage_packets.h"
#include "viewshell/app/s_shell_context.h"
#include "viewshell/core/notice_texts.h"
#include "viewshell/core/unshown_transceivers.h"

namespace s_core {

class i_shell_modes;
class i_shell_notice;
class i_sounder_liveness;

// A device event's value, copied for the UI thread.
struct s_device_value {
  bool has_byte = false, has_uint = false, has_text = false;
  uint8_t byte = 0;
  uint32_t uint = 0;
  std::wstring text;
};

// The device and packet events: the devices the screen build finds and
// holds, what their events change (the player's and the recorder's told on
// the notice, a peer's palette, the sharing station's part and its title),
// and the packets the application answers ("SSR1", "MES1").
//
// Threads. Devices call on_device_event on their own threads and the
// dispatcher calls on_packet: "SSR1" is answered there; device events and
// "MES1" are copied and handed to the UI thread through the context's post,
// and acted on there. on_device and show_sharing_state run on the UI thread.
class s_shell_events final : public s_devices::i_device_enum,
                             public s_devices::i_callback_device_obj,
                             public s_proto::i_listener_event_packet {
public:
  s_shell_events(s_shell_context& c, i_shell_modes& modes, i_shell_notice& notice,
                 i_sounder_liveness& liveness)
      : m_c(c), m_modes(modes), m_notice(notice), m_liveness(liveness) {}
  s_shell_events(const s_shell_events&) = delete;
  s_shell_events& operator=(const s_shell_events&) = delete;

  // The screen build's walk over the devices it holds.
  void on_device(const wchar_t* type_id, const wchar_t* device_id, s_devices::i_device* device,
                 int mode) override;
  // Device events, on the device's thread.
  void on_device_event(const wchar_t* device_id, const wchar_t* event, s_variant* value) override;
  // "SSR1", "MES1" and a client's echo lines, on the dispatcher thread.
  void on_packet(s_proto::i_packet* packet) override;

  // A station with a sharing device that neither serves nor is connected to
  // a server waits for one: the title (the top strip's spacer in the compact
  // layout) says so, and the log once a wait. One that could serve its own
  // transceivers and waits for a server another station announces says so
  // on the notice, once a wait for that server.
  void show_sharing_state();
  // A transceiver's report, UI thread: the sharing device learns whether the
  // station's own transceivers answer (a station forced to serve with them
  // never becomes a client).
  void on_snd_installed(const s_data::s_cfg_sounder_struct& config, bool online, unsigned char is_new);

private:
  void handle_device_event(const std::wstring& event, const s_device_value& value);
  // What players and the recorder tell the operator.
  void told_by_player(const std::wstring& event, const s_device_value& value);
  void told_by_recorder(const std::wstring& event, const s_device_value& value);
  s_app::s_skipped_damage skipped_damage() const;
  // What the notice says of the file the player read last once it may play:
  // where it was cut short, the damaged places it was read past, the damage
  // its code names when those do not tell it, and the marks lost; empty for
  // a sound file.
  std::wstring damage_told(s_resources::i_language* language, uint32_t code) const;
  // The player's uint answer to a query; 0 when it gives none.
  uint32_t player_answer(const wchar_t* name) const;
  bool waiting_for_server() const;
  void show_awaited_server(s_resources::i_language* language, bool awaiting);
  // The data panels clear the ship's data a client station's server or a
  // player sent.
  void tell_loss(uint32_t code, const std::wstring& device);
  void lose_ship_data();
  void lose_shared_data();
  // The notice names the transceivers a client's server shares that the
  // station is not configured for, once for each set of them.
  void show_unshown();

  s_shell_context& m_c;
  i_shell_modes& m_modes;
  i_shell_notice& m_notice;
  i_sounder_liveness& m_liveness;
  // A client station's connection to its sharing server, and the station's
  // part in the sharing as last logged (UI thread).
  bool m_sharing_connected = false;
  enum class e_sharing { none, waiting, connected, serving };
  e_sharing m_sharing_logged = e_sharing::none;
  // The server such a station waits for, as its device last told it (empty:
  // none), and the notice shown of it (empty: none).
  std::wstring m_awaited_server;
  std::wstring m_awaited_notice;
  // A client station's server, as its device named it; whether its echo
  // lines do not come (the title says so), and whether what came through it
  // has been told lost since (its lines stopped: the connection's end is
  // then no second loss).
  std::wstring m_sharing_server;
  bool m_sharing_no_lines = false;
  bool m_shared_lost = false;
  // The last server that served this station: one that takes its place is
  // named on the notice, since what the screen shows jumps to its data.
  std::wstring m_last_served_by;
  // What the sharing device was last told of the own transceivers.
  bool m_own_sounders_told = false;
  // A client's server's transceivers it does not draw, and the notice last
  // shown of them.
  s_unshown_transceivers m_unshown;
  std::wstring m_unshown_told;

public:
  // UI thread, at every tick: the sharing device learns whether the
  // station's own transceivers answer on its own links, whenever that
  // changes.
  void tell_own_sounders();
};

} // namespace s_core
