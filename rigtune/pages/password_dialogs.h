#pragma once
#include <string>

#include "rigtune/pages/dialogs.h"

// The service password prompt at start-up and the dialog that changes the
// password. Passwords are compared exactly, letter case included.
namespace s_core::s_rigtune {

class s_password_dialog final : public i_dialog_logic {
public:
  static constexpr int template_id = 129;
  enum : int { id_password = 1001 };

  explicit s_password_dialog(std::wstring expected) : m_expected(std::move(expected)) {}

  void open(i_dialog_view& view) override;
  // A wrong password keeps the prompt open.
  bool on_ok() override;

private:
  std::wstring m_expected;
  i_dialog_view* m_view = nullptr;
};

class s_change_password_dialog final : public i_dialog_logic {
public:
  static constexpr int template_id = 148;
  enum : int { id_old = 1001, id_new = 1002 };
  static constexpr int min_length = 3;

  explicit s_change_password_dialog(std::wstring current) : m_current(std::move(current)) {}

  void open(i_dialog_view& view) override;
  bool on_ok() override;
  // After OK.
  const std::wstring& new_password() const { return m_new; }

private:
  std::wstring m_current;
  std::wstring m_new;
  i_dialog_view* m_view = nullptr;
};

} // namespace s_core::s_rigtune
