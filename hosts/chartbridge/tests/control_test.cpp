// The control as a navigation-system host meets it, in this process on the
// suite's X server: the library (copied into a program folder of its own,
// beside the stand-in application, whose journal shows every call the
// control makes) registers its class in the user's store, and a host
// resolves "chartbridge.SndDlg", embeds the control in a window, sees it
// draw, and releases it.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hosts/chartbridge/component/component.h"
#include "hosts/chartbridge/component/guid_text.h"
#include "hosts/chartbridge/component/s_control_site.h"
#include "hosts/chartbridge/component/store_file.h"
#include "platform/dynlib.h"
#include "platform/utf16.h"
#include "tests/support/host_install.h"
#include "tests/support/screen_icons.h"
#include "tests/support/wx_session.h"
#include "tests/support/x_display.h"
#include "tools/picture/png_writer.h"

using namespace s_core;
using namespace s_core::s_component;
using namespace s_core::s_test;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
namespace fs = std::filesystem;

namespace {

const std::wstring class_key = L"CLSID\\{F47E4EB0-CF5C-4AB0-A0F3-938CC3328FB9}";

class control : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(m_session.started());
    m_library = m_folder.install(KVR_CHARTBRIDGE, "chartbridge.so");
    ::setenv("XDG_CONFIG_HOME", (m_folder.root() / "config").c_str(), 1);
    ::setenv("KVR_FAKE_VIEWSHELL_JOURNAL", m_folder.journal().c_str(), 1);
    options("");
    m_frame =
        new wxFrame(nullptr, wxID_ANY, "navigation host", wxPoint(60, 50), wxSize(400, 300), wxBORDER_NONE);
    // A frame's only child fills it: the container sits on a panel of its own.
    m_root = new wxPanel(m_frame);
    m_container = new wxPanel(m_root, wxID_ANY, wxPoint(20, 10), wxSize(320, 240));
    m_frame->Show();
    ASSERT_TRUE(s_wx_session::pump_until([&] { return m_container->IsShownOnScreen(); }));
  }
  void TearDown() override {
    m_sites.clear();
    if (m_frame)
      m_frame->Destroy();
  }

  void options(const std::string& text) {
    ::setenv("KVR_FAKE_VIEWSHELL_OPTIONS", text.c_str(), 1);
  }

  // The library's entry points, loaded as a registrar would.
  HRESULT call(const char* entry) {
    s_platform::s_dynlib library;
    if (!library.open(s_platform::from_utf8(m_library.string())))
      return E_FAIL;
    auto* function = library.function<HRESULT (*)()>(entry);
    return function ? function() : E_FAIL;
  }
  fs::path store_path() const {
    return m_folder.root() / "config" / "kvr700" / "components";
  }
  s_registry_store store() const {
    s_registry_store store;
    std::wstring error;
    EXPECT_EQ(read_store(s_platform::from_utf8(store_path().string()), store, error), e_store_read::ok)
        << s_platform::to_utf8(error);
    return store;
  }

  // A host's site in the container; the embedding's result.
  HRESULT embed(wxWindow* container = nullptr) {
    m_sites.push_back(std::make_unique<s_control_site>(container ? container : m_container));
    m_error.clear();
    return m_sites.back()->embed(L"chartbridge.SndDlg", L"", m_error);
  }
  s_control_site& site(size_t i = 0) {
    return *m_sites.at(i);
  }

  bool journal_has(const std::string& line) const {
    return s_wx_session::pump_until([&] {
      const std::vector<std::string> lines = m_folder.journal_lines();
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    });
  }
  // The calls that start and stop the application.
  std::vector<std::string> lifecycle() const {
    std::vector<std::string> lines;
    for (const std::string& line : m_folder.journal_lines())
      if (line.rfind("on_", 0) != 0 && line != "drawn")
        lines.push_back(line);
    return lines;
  }
  bool library_mapped() const {
    void* handle = ::dlopen(m_library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
      ::dlclose(handle);
    return handle != nullptr;
  }

  s_wx_session m_session;
  s_host_install m_folder;
  fs::path m_library;
  wxFrame* m_frame = nullptr;
  wxPanel* m_root = nullptr;
  wxPanel* m_container = nullptr;
  std::vector<std::unique_ptr<s_control_site>> m_sites;
  std::wstring m_error;
};

TEST_F(control, registers_its_own_file_in_the_users_store_and_takes_it_out_again) {
  // Somebody else's class, which must survive both.
  s_registry_store before;
  before.set_value(L"other.Control\\CLSID", L"", L"{00000000-0000-0000-0000-000000000001}");
  std::wstring error;
  ASSERT_TRUE(write_store(s_platform::from_utf8(store_path().string()), before, error));

  ASSERT_EQ(call("DllRegisterServer"), S_OK);
  ASSERT_EQ(call("DllRegisterServer"), S_OK); // again: nothing doubled
  EXPECT_EQ(fs::status(store_path()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  const s_registry_store registered = store();
  const std::wstring own = s_platform::from_utf8(fs::canonical(m_library).string());
  struct s_value {
    std::wstring key, name, value;
  };
  const std::wstring clsid = L"{F47E4EB0-CF5C-4AB0-A0F3-938CC3328FB9}";
  const std::wstring appid = L"{F3993DF7-21D9-4B3F-85BE-9F28FFDDFAE8}";
  const s_value values[] = {
      {L"chartbridge.SndDlg.1", L"", L"SndDlg Class"},
      {L"chartbridge.SndDlg.1\\CLSID", L"", clsid},
      {L"chartbridge.SndDlg", L"", L"SndDlg Class"},
      {L"chartbridge.SndDlg\\CLSID", L"", clsid},
      {L"chartbridge.SndDlg\\CurVer", L"", L"chartbridge.SndDlg.1"},
      {class_key, L"", L"SndDlg Class"},
      {class_key, L"AppID", appid},
      {class_key + L"\\ProgID", L"", L"chartbridge.SndDlg.1"},
      {class_key + L"\\VersionIndependentProgID", L"", L"chartbridge.SndDlg"},
      {class_key + L"\\InprocServer32", L"", own},
      {class_key + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
      {class_key + L"\\ToolboxBitmap32", L"", own + L", 103"},
      {class_key + L"\\MiscStatus", L"", L"0"},
      {class_key + L"\\MiscStatus\\1", L"", L"131473"},
      {class_key + L"\\TypeLib", L"", L"{CB06401E-FA2F-49CC-BAAD-742E2C2E8A0A}"},
      {class_key + L"\\Version", L"", L"1.0"},
      {L"AppID\\" + appid, L"", L"chartbridge"},
      {L"AppID\\chartbridge.DLL", L"AppID", appid},
  };
  for (const s_value& v : values) {
    std::wstring value;
    EXPECT_TRUE(registered.value(v.key, v.name, value)) << s_platform::to_utf8(v.key + L" " + v.name);
    EXPECT_EQ(value, v.value) << s_platform::to_utf8(v.key + L" " + v.name);
  }
  EXPECT_TRUE(registered.has_key(class_key + L"\\Programmable"));
  EXPECT_TRUE(registered.has_key(class_key + L"\\Control"));
  EXPECT_EQ(registered.size(), std::size(values) + 2 + 1);

  ASSERT_EQ(call("DllUnregisterServer"), S_OK);
  const s_registry_store after = store();
  EXPECT_EQ(after.text(), before.text());
  // Nothing of the library is in use once the registrar let go of it.
  EXPECT_FALSE(library_mapped());
}

TEST_F(control, a_host_embeds_the_control_sees_it_draw_and_releases_it) {
  ASSERT_EQ(call("DllRegisterServer"), S_OK);
  ASSERT_EQ(embed(), S_OK) << s_platform::to_utf8(m_error);
  ASSERT_TRUE(journal_has("drawn"));
  const std::string folder = m_folder.bin().string() + "/";
  EXPECT_THAT(lifecycle(),
              ElementsAre("create " + folder, "init configuration.xml no-window embedded", "set_hwnd"));
  EXPECT_THAT(m_folder.journal_lines(), Contains("on_size 320 240"));
  wxWindow* view = to_wx_window(site().control()->window());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetParent(), m_container);

  // What it drew is on the screen, inside the host's window.
  s_x_display x;
  ASSERT_TRUE(x.is_open());
  const wxPoint corner = view->ClientToScreen(wxPoint(0, 0));
  const auto drawn = x.pixel(corner.x + 160, corner.y + 120);
  EXPECT_EQ(std::vector<int>(drawn.begin(), drawn.end()), std::vector<int>({32, 160, 96}));

  // A press gives the control the focus, then the capture.
  wxMouseEvent press(wxEVT_LEFT_DOWN);
  press.SetPosition(wxPoint(30, 40));
  view->GetEventHandler()->ProcessEvent(press);
  EXPECT_TRUE(view->HasCapture());
  wxMouseEvent up(wxEVT_LEFT_UP);
  up.SetPosition(wxPoint(30, 40));
  view->GetEventHandler()->ProcessEvent(up);
  EXPECT_TRUE(journal_has("on_lbutton_up 30 40 0"));
  EXPECT_THAT(m_folder.journal_lines(), Contains("on_lbutton_down 30 40 1"));

  // The host's window is resized: the control follows.
  m_container->SetSize(300, 200);
  EXPECT_TRUE(journal_has("on_size 300 200"));

  site().release();
  EXPECT_THAT(lifecycle(), ElementsAre("create " + folder, "init configuration.xml no-window embedded",
                                       "set_hwnd", "done ticks:some frames:some", "release"));
  EXPECT_THAT(m_folder.journal_lines(), Not(Contains(HasSubstr("after done"))));
  // The log closed after the application went; the library is unloaded.
  const std::string log = m_folder.log_text("merovax.log");
  EXPECT_THAT(log, HasSubstr("Fake application released"));
  EXPECT_FALSE(site().library_loaded());
  EXPECT_FALSE(library_mapped());
}

TEST_F(control, an_application_that_cannot_start_leaves_an_empty_window) {
  ASSERT_EQ(call("DllRegisterServer"), S_OK);
  options("fail_init");
  ASSERT_EQ(embed(), S_OK) << s_platform::to_utf8(m_error);
  ASSERT_NE(site().control()->window(), nullptr);
  // Not bound: no drawing tick.
  s_wx_session::pump_until([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_THAT(m_folder.journal_lines(), Not(Contains("on_timer true")));
  site().release();
  EXPECT_THAT(lifecycle(), ElementsAre("create " + m_folder.bin().string() + "/",
                                       "init configuration.xml no-window embedded",
                                       "done ticks:none frames:none", "release"));
}

TEST_F(control, a_control_that_cannot_start_is_not_made) {
  ASSERT_EQ(call("DllRegisterServer"), S_OK);
  const std::string created = "create " + m_folder.bin().string() + "/";
  struct s_case {
    const char* options;
    std::vector<std::string> lifecycle;
  };
  const s_case cases[] = {
      {"fail_create", {"create refused"}},
      {"fail_set_hwnd",
       {created, "init configuration.xml no-window embedded", "set_hwnd", "done ticks:none frames:none",
        "release"}},
  };
  for (const s_case& c : cases) {
    fs::remove(m_folder.journal());
    options(c.options);
    EXPECT_EQ(embed(), E_FAIL) << c.options;
    EXPECT_FALSE(m_error.empty());
    EXPECT_EQ(m_sites.back()->control(), nullptr);
    EXPECT_THAT(lifecycle(), ElementsAreArray(c.lifecycle)) << c.options;
    EXPECT_FALSE(m_sites.back()->library_loaded()) << c.options;
    // No window of the control is left in the host's.
    EXPECT_TRUE(s_wx_session::pump_until([&] { return m_container->GetChildren().empty(); })) << c.options;
  }
  EXPECT_FALSE(m_folder.log_text("merovax.log").empty());
}

TEST_F(control, two_controls_in_one_host_share_the_log) {
  ASSERT_EQ(call("DllRegisterServer"), S_OK);
  auto* second = new wxPanel(m_root, wxID_ANY, wxPoint(20, 260), wxSize(100, 30));
  ASSERT_EQ(embed(), S_OK);
  ASSERT_EQ(embed(second), S_OK);
  EXPECT_THAT(m_folder.journal_lines(), Contains("on_size 100 30"));
  site(0).release();
  EXPECT_TRUE(site(1).library_loaded());
  site(1).release();
  EXPECT_FALSE(site(1).library_loaded());
  const std::string log = m_folder.log_text("merovax.log");
  size_t released = 0;
  for (size_t at = log.find("Fake application released"); at != std::string::npos;
       at = log.find("Fake application released", at + 1))
    ++released;
  EXPECT_EQ(released, 2u);
}

TEST_F(control, a_store_pointing_elsewhere_loads_nothing) {
  ASSERT_EQ(call("DllRegisterServer"), S_OK);
  // The library's registered path replaced by one that is not its own.
  const fs::path link = m_folder.bin() / "linked.so";
  fs::create_symlink(m_library, link);
  const fs::path open = m_folder.install(m_library, "open.so");
  fs::permissions(open, fs::perms(0777));
  for (const fs::path& elsewhere : {link, open, fs::path("chartbridge.so")}) {
    s_registry_store tampered = store();
    tampered.set_value(class_key + L"\\InprocServer32", L"", s_platform::from_utf8(elsewhere.string()));
    std::wstring error;
    ASSERT_TRUE(write_store(s_platform::from_utf8(store_path().string()), tampered, error));
    EXPECT_EQ(embed(), REGDB_E_CLASSNOTREG) << elsewhere;
    EXPECT_FALSE(m_error.empty()) << elsewhere;
  }
  // The store itself must be the user's alone.
  fs::permissions(store_path(), fs::perms(0666));
  EXPECT_EQ(embed(), REGDB_E_CLASSNOTREG);
  EXPECT_THAT(s_platform::to_utf8(m_error), HasSubstr("another user"));
  EXPECT_FALSE(fs::exists(m_folder.journal()));
  EXPECT_FALSE(library_mapped());
}

// Kept for a person to look at, when KVR_TEST_PICTURES names a folder.
void keep_picture(const std::string& name, const s_screen_rect& area, const std::vector<uint8_t>& rgba) {
  const char* folder = std::getenv("KVR_TEST_PICTURES");
  if (!folder || rgba.size() != size_t(area.width) * size_t(area.height) * 4)
    return;
  std::wstring error;
  s_picture::write_png(s_platform::from_utf8((fs::path(folder) / (name + ".png")).string()), area.width,
                       area.height, rgba.data(), error);
}

// Whether the docked column shows a page of controls (several colours,
// dark text on light faces) in place of what the view showed there before.
bool docked_page_shown(const std::vector<uint8_t>& column, const std::vector<uint8_t>& before,
                       const s_screen_rect& view, const s_screen_rect& docked) {
  size_t same = 0, dark = 0, light = 0;
  const size_t pixels = column.size() / 4;
  for (int y = 0; y < docked.height; ++y)
    for (int x = 0; x < docked.width; ++x) {
      const size_t c = (size_t(y) * size_t(docked.width) + size_t(x)) * 4;
      const size_t v = (size_t(y) * size_t(view.width) + size_t(docked.x - view.x + x)) * 4;
      same += v + 3 < before.size() && std::equal(&column[c], &column[c] + 3, &before[v]);
      const int luma = (column[c] * 3 + column[c + 1] * 6 + column[c + 2]) / 10;
      dark += luma < 90;
      light += luma > 170;
    }
  return pixels > 0 && same * 2 < pixels && s_x_display::colours_in(column, 64) >= 12 &&
         dark * 500 > pixels && dark * 2 < pixels && light * 5 > pixels;
}

// The control with the real application library and a minimal installation
// (no devices): it draws the embedded main screen into the host's window and
// goes cleanly, its profile written.
class real_control : public control {
protected:
  void SetUp() override {
    // The toolkit frees the dialog resources' ids only when it exits, from
    // its resource library: a host that unloads that library with the
    // dialogs' library would lose them. This host keeps it, as a host using
    // the toolkit's resources itself does.
    ASSERT_NE(::dlopen("libwx_gtk3u_xrc-3.2.so.0", RTLD_NOW | RTLD_NODELETE), nullptr) << ::dlerror();
    control::SetUp();
    if (!IsSkipped() && !HasFatalFailure())
      m_folder.use_real_application();
  }
};

TEST_F(real_control, draws_the_embedded_screen_and_goes_with_its_profile_written) {
  ASSERT_EQ(call("DllRegisterServer"), S_OK);
  ASSERT_EQ(embed(), S_OK) << s_platform::to_utf8(m_error) << m_folder.log_text("merovax.log");
  wxWindow* view = to_wx_window(site().control()->window());
  ASSERT_NE(view, nullptr);
  s_x_display x;
  ASSERT_TRUE(x.is_open());
  // Themed panels on the screen, not one colour.
  const wxPoint corner = view->ClientToScreen(wxPoint(0, 0));
  const wxSize size = view->GetClientSize();
  std::set<std::vector<uint8_t>> colours;
  EXPECT_TRUE(s_wx_session::pump_until([&] {
    const std::vector<uint8_t> rgba = x.pixels({corner.x, corner.y, size.x, size.y});
    colours.clear();
    for (size_t i = 0; i + 3 < rgba.size() && colours.size() < 8; i += 4)
      colours.insert({rgba[i], rgba[i + 1], rgba[i + 2]});
    return colours.size() >= 8;
  })) << colours.size()
      << " colours\n"
      << m_folder.log_text("merovax.log");

  site().release();
  EXPECT_TRUE(fs::exists(m_folder.bin() / "profiles.dat")) << m_folder.log_text("merovax.log");
  EXPECT_FALSE(site().library_loaded());
  EXPECT_FALSE(library_mapped());
}

// The embedded screen's settings button, pressed as an operator presses it
// (found on the screen by its icon, clicked through the X server): the
// settings panel docks at the right edge and its page is on the screen,
// above the view, while the view draws on.
TEST_F(real_control, the_settings_button_docks_the_settings_panel_on_the_screen) {
  m_frame->SetSize(1100, 800);
  m_root->SetSize(1100, 800);
  m_container->SetSize(1000, 700);
  ASSERT_TRUE(s_wx_session::pump_until([&] { return m_frame->GetSize() == wxSize(1100, 800); }));
  ASSERT_EQ(call("DllRegisterServer"), S_OK);
  ASSERT_EQ(embed(), S_OK) << s_platform::to_utf8(m_error) << m_folder.log_text("merovax.log");
  wxWindow* view = to_wx_window(site().control()->window());
  ASSERT_NE(view, nullptr);
  s_x_display x;
  ASSERT_TRUE(x.is_open());
  const wxPoint corner = view->ClientToScreen(wxPoint(0, 0));
  const wxSize size = view->GetClientSize();
  const s_screen_rect area{corner.x, corner.y, size.x, size.y};
  s_screen_icons icons(KVR_SOURCE_DIR "/themes/carbon/art/alpha_icon_big.bmp");
  ASSERT_TRUE(icons.loaded());
  std::optional<s_icon_spot> gear;
  for (const int side : {38, 48}) {
    if (s_wx_session::pump_until(
            [&] {
              return (gear = icons.find(x.pixels(area), area.width, area.height, 3, 1, side)).has_value();
            },
            std::chrono::milliseconds(side == 38 ? 10000 : 2000)))
      break;
  }
  keep_picture("embedded-screen", area, x.pixels(area));
  ASSERT_TRUE(gear) << m_folder.log_text("merovax.log");
  const std::vector<uint8_t> before = x.pixels(area);
  x.move_pointer(area.x + gear->x, area.y + gear->y);
  x.click();
  // Resting beside the view, the pointer has the view draw a frame at every
  // tick (it closes the tooltip of a pointer that left).
  x.move_pointer(area.x + area.width + 20, area.y + area.height + 20);
  const s_screen_rect docked{area.x + area.width - 361, area.y, 361, area.height};
  std::vector<uint8_t> column;
  const bool shown = s_wx_session::pump_until(
      [&] {
        column = x.pixels(docked);
        return docked_page_shown(column, before, area, docked);
      },
      std::chrono::milliseconds(10000));
  keep_picture("embedded-settings", docked, column);
  EXPECT_TRUE(shown) << s_x_display::colours_in(column, 64) << " colours";
  // It stays there while the view draws on.
  s_wx_session::pump_until([] { return false; }, std::chrono::milliseconds(300));
  column = x.pixels(docked);
  EXPECT_TRUE(docked_page_shown(column, before, area, docked));
  site().release();
}

} // namespace
