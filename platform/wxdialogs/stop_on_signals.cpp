#include "platform/wxdialogs/stop_on_signals.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <algorithm>
#include <vector>

namespace s_core::s_dialogs {
namespace {

// How often dialogs that opened after the signal are ended.
constexpr int again_ms = 100;

} // namespace

void end_modal_dialogs() {
  std::vector<GtkWidget*> ours;
  std::vector<wxDialog*> modal;
  for (wxWindow* window : wxTopLevelWindows) {
    ours.push_back(window->GetHandle());
    if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
      modal.push_back(dialog);
  }
  // The innermost first; a loop whose end is asked ends once those inside
  // it have.
  for (auto d = modal.rbegin(); d != modal.rend(); ++d)
    (*d)->EndModal(wxID_CANCEL);
  // Message boxes are the toolkit's own dialogs, run by GTK: a close
  // request ends them as Cancel.
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    GtkWidget* widget = GTK_WIDGET(w->data);
    if (GTK_IS_DIALOG(widget) && gtk_window_get_modal(GTK_WINDOW(widget)) && gtk_widget_get_visible(widget) &&
        std::find(ours.begin(), ours.end(), widget) == ours.end())
      gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
  }
  g_list_free(windows);
}

struct s_stop_on_signals::s_ending {
  explicit s_ending(std::function<void()> end) : end(std::move(end)) {
    again.Bind(wxEVT_TIMER, [](wxTimerEvent&) { end_modal_dialogs(); });
  }
  ~s_ending() { again.Stop(); }

  // On the UI thread, once.
  void stop() {
    if (stopping)
      return;
    stopping = true;
    end_modal_dialogs();
    again.Start(again_ms);
    end();
  }

  std::function<void()> end;
  bool stopping = false;
  wxTimer again;
};

s_stop_on_signals::s_stop_on_signals(std::function<void()> end, std::chrono::milliseconds grace)
    : m_ending(std::make_shared<s_ending>(std::move(end))),
      m_signals(
          [ending = std::weak_ptr<s_ending>(m_ending)](int) {
            if (wxTheApp)
              wxTheApp->CallAfter([ending] {
                if (const auto alive = ending.lock())
                  alive->stop();
              });
          },
          grace) {}

s_stop_on_signals::~s_stop_on_signals() = default;

} // namespace s_core::s_dialogs
