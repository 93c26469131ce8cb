// The view window's messages as the application hears them, for both
// hosts' press rules: every journal line notes whether the window held the
// mouse capture when the application heard the message (a release is
// heard before the capture goes).
#include <gmock/gmock.h>
#include <wx/frame.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/viewhost/s_view_events.h"
#include "tests/support/fake_viewshell.h"
#include "tests/support/wx_session.h"
#include "tests/support/x_display.h"

// Last: X's macros clash with the test framework's names.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

using namespace s_core;
using namespace s_core::s_viewhost;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

constexpr s_press_rule display_rule{.focus_then_capture = false, .double_click_is_press = true};
constexpr s_press_rule control_rule{.focus_then_capture = true, .double_click_is_press = false};

class view_events : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_session.started());
    m_frame = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(40, 30), wxSize(200, 150), wxBORDER_NONE);
    m_view = new wxWindow(m_frame, wxID_ANY);
    m_frame->Show();
    ASSERT_TRUE(s_test::s_wx_session::pump_until([&] { return m_view->IsShownOnScreen(); }));
  }
  void TearDown() override {
    m_events.reset();
    if (m_app)
      m_app->release();
    m_frame->Destroy();
  }

  void start(const s_press_rule& rule) {
    m_events = std::make_unique<s_view_events>(m_view, rule);
    m_app = new s_test::s_fake_viewshell(L"/opt/kvr700/bin/", {}, [this](const std::string& line) {
      if (line.rfind("create", 0) != 0 && line != "release")
        m_lines.push_back(line + (m_view->HasCapture() ? " [captured]" : ""));
    });
    m_events->set_app(m_app);
  }

  void send(wxEventType type, int x, int y, bool shift = false) {
    wxMouseEvent event(type);
    event.SetEventObject(m_view);
    event.SetPosition(wxPoint(x, y));
    event.SetShiftDown(shift);
    m_view->GetEventHandler()->ProcessEvent(event);
  }

  s_test::s_wx_session m_session;
  wxFrame* m_frame = nullptr;
  wxWindow* m_view = nullptr;
  std::unique_ptr<s_view_events> m_events;
  s_test::s_fake_viewshell* m_app = nullptr;
  std::vector<std::string> m_lines;
};

TEST_F(view_events, presses_follow_each_hosts_rule) {
  struct s_case {
    const char* host;
    s_press_rule rule;
    std::vector<std::string> lines;
  };
  const s_case cases[] = {
      {"display program",
       display_rule,
       {"on_lbutton_down 10 20 1 [captured]", "on_lbutton_up 10 20 0 [captured]",
        "on_lbutton_down 11 21 1 [captured]", "on_lbutton_up 11 21 0 [captured]", "on_rbutton_down 12 22 2",
        "on_rbutton_up 12 22 0", "on_rbutton_down 13 23 2", "on_rbutton_up 13 23 0"}},
      // The control takes the capture after the application heard the
      // press, and none at a double click.
      {"control",
       control_rule,
       {"on_lbutton_down 10 20 1", "on_lbutton_up 10 20 0 [captured]", "on_lbutton_down 11 21 1",
        "on_lbutton_up 11 21 0", "on_rbutton_down 12 22 2", "on_rbutton_up 12 22 0",
        "on_rbutton_down 13 23 2", "on_rbutton_up 13 23 0"}},
  };
  for (const s_case& c : cases) {
    start(c.rule);
    m_lines.clear();
    send(wxEVT_LEFT_DOWN, 10, 20);
    const bool captured_after_press = m_view->HasCapture();
    send(wxEVT_LEFT_UP, 10, 20);
    EXPECT_FALSE(m_view->HasCapture()) << c.host;
    send(wxEVT_LEFT_DCLICK, 11, 21);
    send(wxEVT_LEFT_UP, 11, 21);
    send(wxEVT_RIGHT_DOWN, 12, 22);
    send(wxEVT_RIGHT_UP, 12, 22);
    send(wxEVT_RIGHT_DCLICK, 13, 23);
    send(wxEVT_RIGHT_UP, 13, 23);
    EXPECT_TRUE(captured_after_press) << c.host;
    EXPECT_THAT(m_lines, ElementsAreArray(c.lines)) << c.host;
    m_events.reset();
    m_app->release();
    m_app = nullptr;
  }
}

TEST_F(view_events, moves_wheel_and_modifiers_reach_the_application) {
  start(display_rule);
  send(wxEVT_MOTION, -15, -3);
  send(wxEVT_LEFT_DOWN, 5, 6, true);
  send(wxEVT_LEFT_UP, 5, 6, true);
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.SetPosition(wxPoint(30, 40));
  wheel.m_wheelRotation = -120;
  wheel.m_wheelDelta = 120;
  wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
  wheel.SetControlDown(true);
  m_view->GetEventHandler()->ProcessEvent(wheel);
  // A sideways wheel is not the application's.
  wheel.m_wheelAxis = wxMOUSE_WHEEL_HORIZONTAL;
  m_view->GetEventHandler()->ProcessEvent(wheel);
  EXPECT_THAT(m_lines, ElementsAre("on_mouse_move -15 -3", "on_lbutton_down 5 6 5 [captured]",
                                   "on_lbutton_up 5 6 4 [captured]", "on_mouse_wheel 30 40 65416 8"));
}

TEST_F(view_events, size_and_paint_reach_the_application) {
  start(display_rule);
  m_frame->SetSize(220, 160);
  ASSERT_TRUE(s_test::s_wx_session::pump_until([&] { return !m_lines.empty(); }));
  EXPECT_EQ(m_lines.back(), "on_size 220 160");
  m_lines.clear();
  m_view->Refresh();
  ASSERT_TRUE(s_test::s_wx_session::pump_until([&] { return !m_lines.empty(); }));
  EXPECT_EQ(m_lines.front(), "on_paint");
}

// Where the pointer is comes from the window's crossing and motion events:
// a pointer on the right or bottom edge is inside, one beyond it outside
// (the window system is asked once the pointer left for the edge, since it
// may go on unseen), and each tick tells the application while it is out.
TEST_F(view_events, the_tick_tells_of_a_pointer_outside_the_window) {
  start(display_rule);
  const wxSize size = m_view->GetClientSize();
  m_view->WarpPointer(50, 50);
  ASSERT_TRUE(s_test::s_wx_session::pump_until([&] { return !m_lines.empty(); }));
  m_events->tick();
  m_view->WarpPointer(size.x, size.y);
  s_test::s_wx_session::pump_until([] { return false; }, std::chrono::milliseconds(200));
  m_events->tick();
  EXPECT_FALSE(m_events->pointer_outside()) << "the edges count as inside";
  EXPECT_THAT(m_lines, testing::Contains("on_timer true"));
  EXPECT_THAT(m_lines, testing::Not(testing::Contains("on_mouse_leave")));
  m_view->WarpPointer(size.x + 1, 10);
  EXPECT_TRUE(s_test::s_wx_session::pump_until([&] {
    m_events->tick();
    return m_events->pointer_outside();
  }));
  EXPECT_THAT(m_lines, testing::Contains("on_mouse_leave"));
  m_view->WarpPointer(20, 20);
  EXPECT_TRUE(s_test::s_wx_session::pump_until([&] { return !m_events->pointer_outside(); }));
  // Left straight across the edge: known from the crossing alone.
  m_view->WarpPointer(size.x + 30, size.y + 30);
  EXPECT_TRUE(s_test::s_wx_session::pump_until([&] { return m_events->pointer_outside(); }));
}

TEST_F(view_events, nothing_is_forwarded_without_an_application) {
  start(display_rule);
  m_events->set_app(nullptr);
  send(wxEVT_LEFT_DOWN, 10, 20);
  send(wxEVT_LEFT_UP, 10, 20);
  m_events->tick();
  m_frame->SetSize(210, 150);
  s_test::s_wx_session::pump_until([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_THAT(m_lines, IsEmpty());
  EXPECT_FALSE(m_view->HasCapture());
}

// A tick comes at once after the timer starts, soon after a message or an
// ask from any thread, and otherwise only every quiet period: with nothing
// to draw the main loop sleeps.
TEST_F(view_events, ticks_come_when_asked_and_rarely_otherwise) {
  start(display_rule);
  m_events->start_timer();
  ASSERT_TRUE(s_test::s_wx_session::pump_until([&] { return m_app->ticks() >= 1; }));
  const auto idle_from = std::chrono::steady_clock::now();
  const int idle_ticks = m_app->ticks();
  s_test::s_wx_session::pump_until([] { return false; }, std::chrono::milliseconds(500));
  const auto idle_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - idle_from)
          .count();
  // A 5 ms timer would have ticked about a hundred times.
  EXPECT_LE(m_app->ticks() - idle_ticks, idle_ms / s_view_events::quiet_ms + 2);

  const int before_motion = m_app->ticks();
  send(wxEVT_MOTION, 30, 40);
  EXPECT_TRUE(s_test::s_wx_session::pump_until([&] { return m_app->ticks() > before_motion; }));
  m_events->stop_timer();
  const int ticks = m_app->ticks();
  s_view_events::request_tick();
  s_test::s_wx_session::pump_until([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(m_app->ticks(), ticks) << "stopped";
}

// With a quiet period far longer than the test, only asks bring ticks: the
// UI thread's and another thread's.
TEST(tick_source, asks_from_any_thread_bring_one_tick_each_soon) {
  s_test::s_wx_session session;
  ASSERT_TRUE(session.started());
  int ticks = 0;
  s_tick_source source(G_PRIORITY_DEFAULT, s_view_events::tick_ms, 600000, [&] { ++ticks; });
  ASSERT_TRUE(s_test::s_wx_session::pump_until([&] { return ticks == 1; })) << "the first tick at once";
  s_test::s_wx_session::pump_until([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(ticks, 1);
  source.ask();
  source.ask();
  ASSERT_TRUE(s_test::s_wx_session::pump_until([&] { return ticks == 2; }));
  std::thread([] { s_tick_source::ask_all(); }).join();
  ASSERT_TRUE(s_test::s_wx_session::pump_until([&] { return ticks == 3; }));
  s_test::s_wx_session::pump_until([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(ticks, 3) << "two asks before a tick make one";
}

// A timed ask brings one tick at its time, neither sooner nor a quiet period
// later; the earlier of two timed asks counts, and the later one is answered
// by the same tick.
TEST(tick_source, a_timed_ask_brings_a_tick_at_its_time) {
  s_test::s_wx_session session;
  ASSERT_TRUE(session.started());
  std::vector<std::chrono::steady_clock::time_point> at;
  s_tick_source source(G_PRIORITY_DEFAULT, s_view_events::tick_ms, 600000,
                       [&] { at.push_back(std::chrono::steady_clock::now()); });
  ASSERT_TRUE(s_test::s_wx_session::pump_until([&] { return at.size() == 1; })) << "the first tick at once";
  const auto asked = std::chrono::steady_clock::now();
  std::thread([] { s_tick_source::ask_in(300); }).join();
  s_tick_source::ask_in(150);
  ASSERT_TRUE(s_test::s_wx_session::pump_until([&] { return at.size() == 2; }, std::chrono::seconds(10)));
  EXPECT_GE(at[1] - asked, std::chrono::milliseconds(150));
  s_test::s_wx_session::pump_until([] { return false; }, std::chrono::milliseconds(400));
  EXPECT_EQ(at.size(), 2u) << "the later ask is answered by the tick that came";
}

// An application whose every frame takes longer than the tick's period, as
// a whole frame drawn in software does; it hears sizes.
class s_slow_frames final : public i_viewshell {
public:
  bool init(const wchar_t*, i_window*, bool) override { return true; }
  void done() override {}
  bool set_hwnd(native_window) override { return true; }
  void on_mouse_leave() override {}
  void on_size(int width, int height) override {
    sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
  }
  void on_move(int, int) override {}
  // Every tick asks for the next, as one that always has something to draw.
  void on_timer(bool) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
    s_view_events::request_tick();
  }
  void on_close() override {}
  void on_paint() override {}
  void on_mouse_move(int, int) override {}
  void on_lbutton_up(int, int, unsigned) override {}
  void on_lbutton_down(int, int, unsigned) override {}
  void on_rbutton_up(int, int, unsigned) override {}
  void on_rbutton_down(int, int, unsigned) override {}
  void on_mouse_wheel(int, int, int, unsigned) override {}

  std::vector<std::string> sizes;
};

// The window resized from outside (the window manager, the operator) while
// every tick draws a slow frame: the toolkit still lays the window out, so
// the application hears every new size.
TEST_F(view_events, slow_frames_leave_the_toolkit_time_to_lay_the_window_out) {
  s_test::s_x_display x;
  ASSERT_TRUE(x.is_open());
  const Window frame = GDK_WINDOW_XID(gtk_widget_get_window(m_frame->GetHandle()));
  s_slow_frames app;
  m_events = std::make_unique<s_view_events>(m_view, display_rule);
  m_events->set_app(&app);
  m_events->start_timer();
  for (const wxSize size : {wxSize(320, 240), wxSize(180, 120), wxSize(260, 200)}) {
    XResizeWindow(x.display(), frame, unsigned(size.x), unsigned(size.y));
    XFlush(x.display());
    const std::string heard = std::to_string(size.x) + "x" + std::to_string(size.y);
    // The main loop's own iterations: each runs the most urgent work ready.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while ((app.sizes.empty() || app.sizes.back() != heard) && std::chrono::steady_clock::now() < until)
      g_main_context_iteration(nullptr, FALSE);
    EXPECT_THAT(app.sizes, testing::Contains(heard));
  }
  m_events->stop_timer();
  m_events.reset();
}

} // namespace
