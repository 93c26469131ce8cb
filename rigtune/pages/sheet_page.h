#pragma once
#include <functional>

#include "rigtune/pages/dialog_view.h"

namespace s_core::s_rigtune {

// A page of the utility's property sheet. A page is opened when it is first
// shown; until then it has no window and stores nothing. Pages that edit a
// record only in their apply mark themselves changed, which lets the sheet
// offer Apply.
class s_sheet_page : public i_dialog_logic {
public:
  // Writes the page's controls into the core. False when a value is refused:
  // the page has told the user why and stored nothing.
  virtual bool apply() { return true; }

  bool is_open() const { return m_view != nullptr; }
  bool modified() const { return m_modified; }
  // Called whenever the changed mark moves.
  void on_modified(std::function<void()> listener) { m_modified_listener = std::move(listener); }

  void open(i_dialog_view& view) final {
    m_view = &view;
    fill();
  }
  void on_close() override { m_view = nullptr; }

protected:
  // Fills the controls of the page that has just been opened.
  virtual void fill() = 0;
  void set_modified(bool on) {
    m_modified = on;
    if (m_modified_listener)
      m_modified_listener();
  }
  i_dialog_view& view() { return *m_view; }

private:
  i_dialog_view* m_view = nullptr;
  bool m_modified = false;
  std::function<void()> m_modified_listener;
};

} // namespace s_core::s_rigtune
