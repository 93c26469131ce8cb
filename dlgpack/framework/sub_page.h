#pragma once
#include "dlgpack/framework/base_dlg.h"

namespace s_core::s_dlgpack {

// A sub-page that fires the sounder bundle its page hands it: it keeps it
// between connect and disconnect and subscribes to nothing itself (the page
// hears the events and shows the sub-page again).
class CSubPageDlg : public CBaseDlg {
public:
  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates*) override {
    m_sounder = sounder;
  }
  void disconnect_delegates(s_gui_sounder_delegates*, s_gui_ctrl_delegates*) override { m_sounder = nullptr; }

protected:
  // Null while disconnected.
  s_gui_sounder_delegates* sounder() const { return m_sounder; }

private:
  s_gui_sounder_delegates* m_sounder = nullptr;
};

} // namespace s_core::s_dlgpack
