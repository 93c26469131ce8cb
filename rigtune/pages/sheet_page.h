#pragma once
#include <functional>
#include <utility>

#include "rigtune/pages/dialogs.h"

namespace s_core::s_rigtune {

// A page of the utility's property sheet. A page is opened when it is first
// shown; until then it has no window and stores nothing. A page tells the
// sheet whenever the operator changes what the configuration may hold,
// whether it stores that at once (ports, transceivers, NMEA devices) or
// only when staged or applied; the sheet then compares the whole
// configuration a save would write with the file.
class s_sheet_page : public i_dialog_logic {
public:
  // Writes the page's controls into the core. False when a value is refused:
  // the page has told the user why and stored nothing.
  virtual bool apply() { return true; }
  // Writes what the page's controls hold into the core without a word, so a
  // save now would write it: each acceptable value. False when a value is
  // not acceptable (apply would refuse it).
  virtual bool stage() { return true; }

  bool is_open() const { return m_view != nullptr; }
  // Called whenever the operator changed something the sheet may save.
  void on_modified(std::function<void()> listener) { m_modified_listener = std::move(listener); }

  void open(i_dialog_view& view) final {
    m_view = &view;
    fill();
  }
  // Ends the page's subscription to the core first: the core waits for a
  // call in progress on another thread, and none comes after.
  void on_close() override {
    if (m_unsubscribe)
      std::exchange(m_unsubscribe, nullptr)();
    m_view = nullptr;
  }

protected:
  // Fills the controls of the page that has just been opened.
  virtual void fill() = 0;
  // How the page's subscription to the core ends when the page closes.
  void subscribed(std::function<void()> unsubscribe) { m_unsubscribe = std::move(unsubscribe); }
  // From any thread (the core's change callbacks): rebuilds the page later on
  // its own thread, if it is still open then.
  void post_rebuild() {
    m_view->post([this] {
      if (is_open())
        rebuild();
    });
  }
  // The selected row of a list of `count` rows, or -1.
  int selected_row(int id, size_t count) {
    const int row = m_view->selection(id);
    return row >= 0 && size_t(row) < count ? row : -1;
  }
  // What post_rebuild runs; pages that post no rebuild keep this.
  virtual void rebuild() {}
  void changed() {
    if (m_modified_listener)
      m_modified_listener();
  }
  i_dialog_view& view() { return *m_view; }

private:
  i_dialog_view* m_view = nullptr;
  std::function<void()> m_modified_listener;
  std::function<void()> m_unsubscribe;
};

} // namespace s_core::s_rigtune
