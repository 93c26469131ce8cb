#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rigtune/core/tuner_listeners.h"
#include "rigtune/pages/dialogs.h"
#include "shared/config_records.h"
#include "shared/i_link_enumerator.h"

namespace s_core::s_rigtune {

class s_main_tuner;

// One port as the Ports page shows it: a copy of the core's record, which
// names the port by its link id.
struct s_port_row {
  std::wstring type;    // "LAN", "COM", "MSL", "VMP"
  std::wstring user;    // "FREE", a device id, or empty when never claimed
  std::wstring link_id; // empty while a new port is being described
  std::wstring port;
  std::wstring param;
};

// Asks which kind of port to add.
class s_choose_port_dialog final : public i_dialog_logic {
public:
  static constexpr int template_id = 144;
  enum : int { id_kind = 1150 };

  void open(i_dialog_view& view) override;
  bool on_ok() override;
  const std::wstring& kind() const { return m_kind; }

private:
  i_dialog_view* m_view = nullptr;
  std::wstring m_kind;
};

// The properties dialog of one kind of port. OK turns the controls into
// the port field and parameter text; an existing port takes them in place
// and keeps its id, its user and every parameter the dialog does not show,
// a new one is created by the core and given the row's user.
class s_port_dialog : public i_dialog_logic {
public:
  s_port_dialog(s_main_tuner& core, s_port_row row) : m_core(core), m_row(std::move(row)) {}

  virtual int template_id() const = 0;
  void open(i_dialog_view& view) override;
  bool on_ok() final;

  // The dialog of the row's kind; null for a kind without one.
  static std::unique_ptr<s_port_dialog> make(s_main_tuner& core, const s_port_row& row);

protected:
  virtual void fill() = 0;
  // The entry's port field and parameter text from the controls; false when
  // a value is refused (the user has been told).
  virtual bool read_entry(s_link_entry& entry) = 0;

  bool has_link() const { return !m_row.link_id.empty(); }
  i_dialog_view& view() { return *m_view; }

  s_main_tuner& m_core;
  const s_port_row m_row;

private:
  i_dialog_view* m_view = nullptr;
};

class s_lan_port_dialog final : public s_port_dialog {
public:
  static constexpr int resource = 146;
  enum : int { id_address = 1152, id_protocol = 1151, id_port = 1154 };
  static constexpr int min_port = 1025;
  static constexpr int max_port = 63999;

  using s_port_dialog::s_port_dialog;
  int template_id() const override { return resource; }

protected:
  void fill() override;
  bool read_entry(s_link_entry& entry) override;

private:
  // What the dialog showed when it opened.
  struct s_shown {
    t_octets address{};
    std::wstring protocol;
    std::wstring port;
  };

  std::vector<std::pair<std::wstring, std::wstring>>
  lan_changes(const t_octets& ip, const std::wstring& protocol, int64_t port) const;

  s_shown m_shown;
};

class s_com_port_dialog final : public s_port_dialog,
                                private i_links_enumerator_listener,
                                private s_io::i_link_enumerator_listener {
public:
  static constexpr int resource = 145;
  enum : int {
    id_port = 1143,
    id_baud = 1144,
    id_bits = 1149,
    id_parity = 1145,
    id_stop_bits = 1146,
    id_rts = 1148,
    id_dtr = 1147,
  };

  using s_port_dialog::s_port_dialog;
  int template_id() const override { return resource; }

protected:
  void fill() override;
  bool read_entry(s_link_entry& entry) override;

private:
  void on_port_record(s_port_record& record) override;
  bool on_port(s_io::i_link_enumerator* enumerator, s_link_entry* entry) override;
  void read_params();
  // The keys and values of the controls, in the order a new port writes them.
  std::vector<std::pair<std::wstring, std::wstring>> line_settings();

  std::vector<std::wstring> m_used;                           // port fields other serial ports have
  std::vector<std::wstring> m_numbers;                        // of the listed ports
  std::vector<std::pair<std::wstring, std::wstring>> m_shown; // line_settings() when opened
};

class s_msl_port_dialog final : public s_port_dialog {
public:
  static constexpr int resource = 7016;
  enum : int { id_read = 1173, id_write = 1174 };

  using s_port_dialog::s_port_dialog;
  int template_id() const override { return resource; }

protected:
  void fill() override;
  bool read_entry(s_link_entry& entry) override;
};

class s_vmp_port_dialog final : public s_port_dialog {
public:
  static constexpr int resource = 7017;
  enum : int { id_number = 1180, id_name = 1181 };
  static constexpr int first_number = 41;
  static constexpr int last_number = 49;

  using s_port_dialog::s_port_dialog;
  int template_id() const override { return resource; }
  void on_command(int id) override;

protected:
  void fill() override;
  bool read_entry(s_link_entry& entry) override;

private:
  void show_name();
};

} // namespace s_core::s_rigtune
