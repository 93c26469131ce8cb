// The library as the application meets it, under a virtual display: loaded
// by its file, its seven exports resolved, its four panels made in a frame,
// loaded, connected, given the English texts and the carbon theme's look,
// shown in turn with their contents, the exit confirmation answered, and its
// windows gone before it is unloaded. With DLGPACK_PICTURES set to a folder
// the panels are also written there as pictures (tools/dlgpack-pictures).
#include <gmock/gmock.h>

#include <wx/anybutton.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/tests/fakes.h"
#include "dlgpack/tests/transceivers.h"
#include "platform/dynlib.h"
#include "platform/utf16.h"
#include "shared/control_delegates.h"
#include "shared/dlgpack_module.h"
#include "shared/language_module.h"
#include "shared/native_window.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"
#include "shared/sounder_delegates.h"
#include "shared/theme_module.h"
#include "tests/support/fake_theme_mgr.h"
#include "tests/support/wx_program_session.h"
#include "tools/picture/png_writer.h"

using namespace s_core;
using s_core::s_test::pump;
using s_core::s_test::pump_until;

namespace {

// A theme manager that makes system colours change, with the carbon
// theme's colours and button skin in its day variant, or another.
class s_carbon_look final : public s_test::s_fake_theme_mgr {
public:
  bool open(std::wstring& error) {
    if (!m_module.open(s_platform::from_utf8(KVR_BIN_DIR) + L"/themes/carbon.thm")) {
      error = m_module.error();
      return false;
    }
    auto create = m_module.function<s_resources::create_theme_object_fn>("create_theme_object");
    m_theme = create ? create() : nullptr;
    if (!m_theme || !m_theme->init(0)) {
      error = L"the carbon theme does not start";
      return false;
    }
    take_variant(0);
    return true;
  }
  // The theme's light variant, its system colours set as the manager does.
  void take_variant(int variant) {
    m_theme->set_variant(variant);
    s_resources::s_system_palette::colors colors{};
    for (int i = 0; i < s_resources::s_system_palette::count; ++i)
      if (s_platform::colorref c = 0; m_theme->system_color(i, &c))
        colors[size_t(i)] = c;
    system_palette()->set(colors);
  }
  ~s_carbon_look() override {
    if (m_theme) {
      m_theme->done();
      m_theme->release();
    }
  }
  s_platform::h_bitmap get_hbitmap(const wchar_t* name, int* width, int* height) override {
    return m_theme ? m_theme->get_hbitmap(name, width, height) : nullptr;
  }
  s_colors::tpl_s_color<uint8_t> get_color(const wchar_t* name) override {
    return m_theme ? m_theme->get_color(name) : s_fake_theme_mgr::get_color(name);
  }

private:
  s_platform::s_dynlib m_module;
  s_resources::i_theme* m_theme = nullptr;
};

// What the application keeps of the screenshot chooser's list.
struct s_descriptions final : s_gui::i_file_desc_listener {
  std::vector<std::wstring> told;
  void on_file_desc(const wchar_t*, const wchar_t* description) override { told.emplace_back(description); }
  void on_clear() override { told.clear(); }
};

// The name a misfit is reported by: id and class.
std::string name_of(wxWindow* w) {
  return std::to_string(w->GetId()) + " (" + wxString(w->GetClassInfo()->GetClassName()).ToStdString() + ")";
}

std::string text_of(const wxRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

// A control that shows a text or items the operator must read whole.
bool shows_a_text(wxWindow* w) {
  return dynamic_cast<wxStaticText*>(w) || dynamic_cast<wxCheckBox*>(w) || dynamic_cast<wxRadioButton*>(w) ||
         dynamic_cast<wxChoice*>(w) || dynamic_cast<wxAnyButton*>(w);
}

// Where the client area of `w` lies in the client area of its ancestor
// `tabs`, as the layout placed them (the screen follows when the toolkit
// has drawn them).
wxPoint origin_in(wxWindow* w, wxWindow* tabs) {
  wxPoint at(0, 0);
  for (; w && w != tabs; w = w->GetParent())
    at += w->GetPosition() + w->GetClientAreaOrigin();
  return at;
}

// The part of `w` its children may take: its client area, or the whole of
// a group box, whose frame goes round what it holds.
wxRect room_of(wxWindow* w, wxWindow* tabs) {
  const wxSize size = dynamic_cast<wxStaticBox*>(w) ? w->GetSize() : w->GetClientSize();
  return wxRect(origin_in(w, tabs), size);
}

// What of a settings page the operator cannot see whole, as the panel
// lays it out: the page wider than the tab control; a control (of the page
// or of a sub-page in it) reaching out of the area its windows show (the
// tab control's client area and every parent's), a text or list smaller
// than its texts need, and two shown controls of one window over each
// other. Rectangles in the tab control's client area.
std::vector<std::string> misfits(wxWindow* tabs, wxWindow* page) {
  std::vector<std::string> found;
  const wxRect room(wxPoint(0, 0), tabs->GetClientSize());
  if (page->GetPosition().x + page->GetBestSize().x > room.width)
    found.push_back("page " + name_of(page) + " needs " + std::to_string(page->GetBestSize().x) + " of " +
                    std::to_string(room.width - page->GetPosition().x));
  // Each window with the part of the tab control its parents let it show.
  std::vector<std::pair<wxWindow*, wxRect>> inside{{page, room}};
  while (!inside.empty()) {
    const auto [w, shown_by_parents] = inside.back();
    inside.pop_back();
    const wxRect visible = shown_by_parents.Intersect(room_of(w, tabs));
    std::vector<wxWindow*> shown;
    for (wxWindow* c : w->GetChildren())
      if (c->IsShown() && !c->IsTopLevel())
        shown.push_back(c);
    for (wxWindow* c : shown) {
      const wxRect at(origin_in(c, tabs) - c->GetClientAreaOrigin(), c->GetSize());
      if (!visible.Contains(at))
        found.push_back(name_of(c) + " in " + name_of(w) + " at " + text_of(at) + " outside " +
                        text_of(visible));
      const wxSize best = c->GetBestSize();
      if (shows_a_text(c) && (c->GetSize().x < best.x || c->GetSize().y < best.y))
        found.push_back(name_of(c) + " in " + name_of(w) + " is " + std::to_string(c->GetSize().x) + "x" +
                        std::to_string(c->GetSize().y) + ", needs " + std::to_string(best.x) + "x" +
                        std::to_string(best.y));
      inside.push_back({c, visible});
    }
    // A group box holds what lies on it.
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j)
        if (!dynamic_cast<wxStaticBox*>(shown[i]) && !dynamic_cast<wxStaticBox*>(shown[j]) &&
            shown[i]->GetRect().Intersects(shown[j]->GetRect()))
          found.push_back(name_of(shown[i]) + " and " + name_of(shown[j]) + " over each other in " +
                          name_of(w) + " at " + text_of(shown[i]->GetRect()) + " and " +
                          text_of(shown[j]->GetRect()));
  }
  return found;
}

// What GTK complains of (criticals and warnings, such as a size it refuses)
// while it lives.
class s_toolkit_complaints {
public:
  s_toolkit_complaints()
      : m_handler(g_log_set_handler("Gtk", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), &heard,
                                    this)) {}
  ~s_toolkit_complaints() { g_log_remove_handler("Gtk", m_handler); }
  s_toolkit_complaints(const s_toolkit_complaints&) = delete;
  s_toolkit_complaints& operator=(const s_toolkit_complaints&) = delete;

  std::vector<std::string> messages;

private:
  static void heard(const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
    static_cast<s_toolkit_complaints*>(self)->messages.emplace_back(message ? message : "");
  }
  guint m_handler;
};

class library : public testing::Test {
protected:
  library() {
    frame = new wxFrame(nullptr, wxID_ANY, "kvr-700", wxDefaultPosition, wxSize(900, 900));
    frame->Show();
    if (const char* folder = std::getenv("DLGPACK_PICTURES"))
      pictures = folder;
  }
  ~library() override {
    frame->Destroy();
    pump();
  }

  template <class F> F entry(const char* name) {
    F f = module.function<F>(name);
    EXPECT_NE(f, nullptr) << name;
    return f;
  }

  // Docks a panel at the right edge as the application does.
  void dock(s_gui::i_gui_os_window_panel* panel, int height = 580) {
    for (auto* other : panels)
      other->show(false);
    panel->resize(width, height);
    panel->move(frame->GetClientSize().x - width, 0);
    panel->show(true);
    pump(150);
  }

  // The settings page made from `template_id`: a child of the tab control,
  // as its id may also name a control of another page.
  wxWindow* settings_page(int template_id) {
    wxWindow* tabs = frame->FindWindow(7095);
    for (wxWindow* child : tabs ? tabs->GetChildren() : wxWindowList())
      if (child->GetId() == template_id)
        return child;
    return nullptr;
  }

  // Clicks along the settings panel's rows of tabs until the page made from
  // `template_id` shows; false when none brings it.
  bool select_page(int template_id) {
    wxWindow* tabs = frame->FindWindow(7095);
    wxWindow* page = settings_page(template_id);
    // The tabs may take more than one row.
    for (int y = 10; tabs && page && !page->IsShown() && y < 90; y += 20)
      for (int x = 4; !page->IsShown() && x < tabs->GetClientSize().x; x += 8) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(wxPoint(x, y));
        down.SetEventObject(tabs);
        tabs->GetEventHandler()->ProcessEvent(down);
      }
    pump(150);
    return page && page->IsShown();
  }

  // The docked panel's pixels as a picture file, when pictures are asked for.
  void picture(const char* name, int height = 580) {
    if (pictures.empty())
      return;
    const wxPoint at(frame->GetClientSize().x - width, 0);
    const wxSize size(width, height);
    wxBitmap bitmap(size);
    {
      wxClientDC screen(frame);
      wxMemoryDC memory(bitmap);
      memory.Blit(0, 0, size.x, size.y, &screen, at.x, at.y);
    }
    const wxImage image = bitmap.ConvertToImage();
    std::vector<uint8_t> rgba(size_t(size.x) * size.y * 4, 255);
    for (size_t i = 0; i < size_t(size.x) * size.y; ++i)
      std::copy_n(image.GetData() + i * 3, 3, rgba.data() + i * 4);
    std::wstring error;
    EXPECT_TRUE(s_picture::write_png(s_platform::from_utf8(pictures + "/" + name), size.x, size.y,
                                     rgba.data(), error))
        << s_platform::to_utf8(error);
  }

  static constexpr int width = 361;
  wxFrame* frame = nullptr;
  s_platform::s_dynlib module;
  std::vector<s_gui::i_gui_os_window_panel*> panels;
  std::string pictures;
};

TEST_F(library, runs_in_a_frame_through_its_exports_and_ends_cleanly) {
  ASSERT_TRUE(module.open(s_platform::from_utf8(KVR_DLGPACK_FILE))) << s_platform::to_utf8(module.error());
  auto create_settings = entry<s_gui::create_settings_panel_fn>("create_settings_panel");
  auto create_play = entry<s_gui::create_dlg_choose_play_file_fn>("create_dlg_choose_play_file");
  auto create_screenshots = entry<s_gui::create_dlg_choose_file_fn>("create_dlg_choose_screenshot_file");
  auto create_profiles = entry<s_gui::create_dlg_choose_file_fn>("create_dlg_choose_profiles_file");
  auto update_texts = entry<s_gui::update_texts_windows_fn>("update_texts_windows");
  auto destroy = entry<s_gui::destroy_windows_fn>("destroy_windows");
  auto exit_dialog = entry<s_gui::create_dlg_exit_file_fn>("create_dlg_exit_file");
  ASSERT_FALSE(HasFailure());

  const native_window host = to_native_window(frame);
  EXPECT_EQ(create_settings(nullptr, false), nullptr); // no window to hold it
  s_gui::i_gui_os_window_panel* settings = create_settings(host, false);
  s_gui::i_gui_os_listfile_panel* play = create_play(host, false);
  s_gui::i_gui_os_listfile_echo_panel* screenshots = create_screenshots(host, false);
  s_gui::i_gui_os_listfile_echo_panel* profiles = create_profiles(host, false);
  ASSERT_TRUE(settings && play && screenshots && profiles);
  panels = {settings, play, screenshots, profiles};
  for (auto* panel : panels)
    EXPECT_FALSE(panel->is_visible());

  // The English pack, as the application loads it.
  s_platform::s_dynlib english;
  ASSERT_TRUE(english.open(s_platform::from_utf8(KVR_BIN_DIR) + L"/language/english.lng"));
  s_resources::i_language* language =
      english.function<s_resources::create_language_object_fn>("create_language_object")();
  ASSERT_NE(language, nullptr);
  auto* look = new s_carbon_look;
  std::wstring error;
  ASSERT_TRUE(look->open(error)) << s_platform::to_utf8(error);

  s_test::s_fake_main main;
  main.folders[L"/data/Profiles/"] = {L"Coastal.dat", L"Deep water.dat", L"Herring.dat"};
  main.folders[L"/data/Pictures/"] = {L"2503-1405-09.jpg", L"2603-0612-44.jpg", L"2603-0930-05.jpg"};
  main.folders[L"/data/EchoData/"] = {L"2503-1405-09.kvr", L"2603-0612-44.kvr"};
  main.folders[L"/program/Alarm/"] = {L"bell.wav", L"horn.wav", L"siren.wav"};
  s_test::s_fake_player player;
  player.extensions = {L"kvr"};
  player.playable[L"/data/EchoData/2503-1405-09.kvr"] = {L"25-03-2026", L"14:05:09", L"01:12:30", L"KVR(E)",
                                                         L"48.250"};
  player.playable[L"/data/EchoData/2603-0612-44.kvr"] = {L"26-03-2026", L"06:12:44", L"00:35:02", L"KVR(E)",
                                                         L"21.004"};
  s_descriptions descriptions;
  s_gui::s_gui_sounder_delegates sounder;
  s_gui::s_gui_ctrl_delegates ctrl;

  for (auto* panel : {settings, static_cast<s_gui::i_gui_os_window_panel*>(screenshots),
                      static_cast<s_gui::i_gui_os_window_panel*>(profiles)})
    panel->load(L"/program/bin/", &main);
  screenshots->set_listener(&descriptions);
  for (auto* panel : panels) {
    panel->connect_delegates(&sounder, &ctrl);
    panel->update_theme(look);
  }
  update_texts(language);

  // The settings panel: its first page, the display page, then the
  // velocity page, the recorder page as the application's events set it,
  // and the alarm page with a transceiver and an error.
  dock(settings);
  EXPECT_TRUE(settings->is_visible());
  EXPECT_TRUE(frame->FindWindow(7001)->IsShown());
  picture("dlgpack-display.png");
  // The same page at night.
  look->take_variant(2);
  pump(150);
  picture("dlgpack-display-night.png");
  look->take_variant(0);
  pump(150);

  {
    // The transceiver page with two transceivers announced, the first shown.
    s_data::s_cfg_sounder_struct transceiver;
    transceiver.source_id = L"KTR1";
    transceiver.serial_number = 0x2C0B0401;
    transceiver.version = 0x0107;
    transceiver.crc = 0x3AC5;
    transceiver.lf_channel_kind = transceiver.hf_channel_kind = 1;
    sounder.s_snd_installed_dlgt.invoke(transceiver, true, 0);
    transceiver.source_id = L"KTR2";
    transceiver.serial_number = 0x2C0B0402;
    transceiver.trawl_type = 4;
    sounder.s_snd_installed_dlgt.invoke(transceiver, true, 0);
    const s_gui::s_id_trn_channel high(L"KTR1", 1), low(L"KTR1", 0);
    sounder.s_set_power_dlgt.invoke(&high, s_sounder::e_power_state::normal);
    sounder.s_set_tvg_dlgt.invoke(&high, s_sounder::e_tvg_sd_state::normal);
    sounder.s_set_gain_dlgt.invoke(&high, 11, false);
    sounder.s_set_power_dlgt.invoke(&low, s_sounder::e_power_state::maximum);
    sounder.s_set_tvg_dlgt.invoke(&low, s_sounder::e_tvg_sd_state::minimum);
    sounder.s_set_gain_dlgt.invoke(&low, 7, true);
    sounder.s_set_range_pingrate_dlgt.invoke(120);
    ASSERT_TRUE(select_page(7007));
    auto* serial = dynamic_cast<wxTextCtrl*>(frame->FindWindow(7112));
    ASSERT_NE(serial, nullptr);
    ASSERT_TRUE(pump_until([&] { return serial->GetValue() == "01041144"; }));
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(frame->FindWindow(7037))->GetValue(), "620");
    // High enough for the whole page, its channels included.
    dock(settings, 860);
    picture("dlgpack-transceiver.png", 860);
    dock(settings);
  }

  // The bottom-search page of the same two transceivers, their settings
  // as events from a profile set them.
  {
    const s_gui::s_id_trn_channel high(L"KTR1", 1), low(L"KTR1", 0);
    sounder.s_set_type_search_ground_dlgt.invoke(&high, s_sounder::e_type_search::by_level, -20);
    sounder.s_set_depth_out_channel_dlgt.invoke(&low, 1);
    ASSERT_TRUE(select_page(7013));
    EXPECT_EQ(settings_page(7013)->FindWindow(7099)->GetChildren().size(), 2u); // the two channels
    picture("dlgpack-ground.png");
  }

  ASSERT_TRUE(select_page(7018));
  picture("dlgpack-velocity.png");
  ctrl.s_set_player_speed_dlgt.invoke(250);
  auto* speed = dynamic_cast<wxSlider*>(frame->FindWindow(7157));
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->GetValue(), 250);
  ASSERT_TRUE(select_page(7017));
  EXPECT_FALSE(frame->FindWindow(7018)->IsShown());
  picture("dlgpack-recorder.png");
  ASSERT_TRUE(select_page(7020));
  picture("dlgpack-about.png");

  {
    s_data::s_cfg_sounder_struct transceiver;
    transceiver.source_id = L"SND1";
    transceiver.serial_number = 0x01160C07;
    transceiver.lf_channel_kind = transceiver.hf_channel_kind = 1;
    transceiver.lf_frequency = 38000;
    transceiver.hf_frequency = 120000;
    sounder.s_snd_installed_dlgt.invoke(transceiver, true, 0);
    pump(50); // the announcement reaches the page on the UI thread
    const s_gui::s_id_trn_channel high(L"SND1", 1), low(L"SND1", 0);
    sounder.s_enable_depth_alarm_snd_dlgt.invoke(&high, 15);
    sounder.s_enable_danger_depth_alarm_snd_dlgt.invoke(&low, 8);
    sounder.s_set_alarm_filename_dlgt.invoke(&high, s_data::e_alarm_files_idx::depth_less, L"horn.wav");
    s_data::s_message_struct lost;
    lost.code = 30;
    lost.text = L"GPS";
    lost.flags = s_data::s_message_struct::condition_report;
    lost.hour = 6;
    lost.minute = 12;
    lost.second = 44;
    ctrl.s_message_dlgt.invoke(lost);
    ASSERT_TRUE(select_page(7019));
    auto* errors = dynamic_cast<wxListCtrl*>(frame->FindWindow(7212));
    ASSERT_NE(errors, nullptr);
    ASSERT_TRUE(pump_until([&] { return errors->GetItemCount() == 1; }));
    EXPECT_EQ(errors->GetItemText(0, 1), "Lost coordinates (GPS)");
    picture("dlgpack-alarm.png");
  }

  // The record files the player accepts.
  play->load(L"/data/EchoData/", &main);
  play->fill_from_player(&player);
  dock(play, 300);
  // Its list, not the bottom-search page's channel panel of the same number.
  auto* records = dynamic_cast<wxListCtrl*>(frame->FindWindow(7002)->FindWindow(7014));
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(records->GetItemCount(), 2);
  EXPECT_EQ(records->GetItemText(0, 1), "25-03-2026 14:05:09");
  picture("dlgpack-records.png", 300);

  // Screenshots as their thumbnails arrive, the latest first.
  screenshots->open_folder(L"/data/Pictures/");
  std::vector<std::unique_ptr<s_test::s_thumbnail>> thumbnails;
  for (const auto& request : look->picture_requests()) {
    thumbnails.push_back(std::make_unique<s_test::s_thumbnail>(uint8_t(40 * thumbnails.size())));
    request.callback->on_bitmap_loaded(request.path.c_str(), thumbnails.back().get(), 100, 73, nullptr);
  }
  dock(screenshots);
  auto* shots = dynamic_cast<wxListCtrl*>(frame->FindWindow(7229));
  ASSERT_NE(shots, nullptr);
  ASSERT_TRUE(pump_until([&] { return shots->GetItemCount() == 3; }));
  EXPECT_EQ(shots->GetItemText(0), "26/03 09:30:05");
  EXPECT_EQ(descriptions.told.size(), 3u);
  picture("dlgpack-screenshots.png");

  profiles->open_folder(L"/data/Profiles/");
  dock(profiles);
  auto* names = dynamic_cast<wxListCtrl*>(frame->FindWindow(7024));
  ASSERT_NE(names, nullptr);
  ASSERT_TRUE(pump_until([&] { return names->GetItemCount() == 3; }));
  picture("dlgpack-profiles.png");

  // The exit confirmation, answered with its OK button.
  frame->CallAfter([] {
    for (wxWindow* top : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal()) {
        wxWindow* ok = dialog->FindWindow(1);
        wxCommandEvent click(wxEVT_BUTTON, 1);
        click.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(click);
      }
  });
  EXPECT_EQ(exit_dialog(), 1);

  for (auto* panel : panels)
    panel->disconnect_delegates(&sounder, &ctrl);
  destroy();
  pump();
  for (auto* panel : panels)
    EXPECT_FALSE(panel->is_visible()); // no window any more
  EXPECT_TRUE(frame->GetChildren().empty());
  look->release();
  language->release();
  module.close();
}

// Every tab of the settings panel, in English and in Russian, clicked where
// the operator sees it (no page over it) shows its page alone, every page
// fits the tab control's height, and every control of every page and of
// every sub-page, for each transceiver, can be seen whole at the panel's
// width.
TEST_F(library, every_settings_tab_can_be_clicked_and_every_page_fits) {
  ASSERT_TRUE(module.open(s_platform::from_utf8(KVR_DLGPACK_FILE))) << s_platform::to_utf8(module.error());
  auto create_settings = entry<s_gui::create_settings_panel_fn>("create_settings_panel");
  auto update_texts = entry<s_gui::update_texts_windows_fn>("update_texts_windows");
  auto destroy = entry<s_gui::destroy_windows_fn>("destroy_windows");
  ASSERT_FALSE(HasFailure());
  s_gui::i_gui_os_window_panel* settings = create_settings(to_native_window(frame), false);
  ASSERT_NE(settings, nullptr);
  panels = {settings};
  // A second child, so that the frame does not stretch the panel over it.
  new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(10, 10));
  s_test::s_fake_main main;
  settings->load(L"/program/bin/", &main);
  // A transceiver with two sounder channels and one with a sounder channel
  // and a trawl of both transducers, so that every kind of sub-page shows.
  s_gui::s_gui_sounder_delegates sounder;
  s_gui::s_gui_ctrl_delegates ctrl;
  settings->connect_delegates(&sounder, &ctrl);
  s_data::s_cfg_sounder_struct transceiver;
  transceiver.source_id = L"KTR1";
  transceiver.serial_number = 0x2C0B0401;
  transceiver.lf_channel_kind = transceiver.hf_channel_kind = 1;
  transceiver.lf_frequency = 38000;
  transceiver.hf_frequency = 120000;
  sounder.s_snd_installed_dlgt.invoke(transceiver, true, 0);
  transceiver.source_id = L"KTR2";
  transceiver.serial_number = 0x2C0B0402;
  transceiver.trawl_type = 4;
  sounder.s_snd_installed_dlgt.invoke(transceiver, true, 0);
  pump(50); // the announcements reach the pages on the UI thread
  // The recorder page with its reason why navigation data is not recorded.
  ctrl.s_recorder_sample_available_dlgt.invoke(s_gui::nav_sample_group, false);

  for (const char* pack : {"english", "russian"}) {
    SCOPED_TRACE(pack);
    s_platform::s_dynlib texts;
    ASSERT_TRUE(texts.open(s_platform::from_utf8(KVR_BIN_DIR) + L"/language/" + s_platform::from_utf8(pack) +
                           L".lng"));
    s_resources::i_language* language =
        texts.function<s_resources::create_language_object_fn>("create_language_object")();
    ASSERT_NE(language, nullptr);
    update_texts(language);
    dock(settings);

    wxWindow* tabs = frame->FindWindow(7095);
    ASSERT_NE(tabs, nullptr);
    std::vector<wxWindow*> pages;
    for (wxWindow* page : tabs->GetChildren())
      pages.push_back(page);
    ASSERT_GE(pages.size(), 8u);
    // The heights at which a click shows each page: a tab's whole height,
    // at least its text's, when nothing covers it.
    const int top = pages.front()->GetPosition().y;
    std::vector<std::set<int>> reached(pages.size());
    for (int y = 0; y < top; ++y)
      for (int x = 1; x < tabs->GetClientSize().x; x += 6) {
        const wxPoint at(x, y);
        if (wxFindWindowAtPoint(tabs->ClientToScreen(at)) != tabs)
          continue; // a page over the tabs
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(at);
        down.SetEventObject(tabs);
        tabs->GetEventHandler()->ProcessEvent(down);
        size_t shown = 0;
        for (size_t i = 0; i < pages.size(); ++i)
          if (pages[i]->IsShown()) {
            reached[i].insert(y);
            ++shown;
          }
        EXPECT_LE(shown, 1u) << x << "," << y;
      }
    for (size_t i = 0; i < pages.size(); ++i) {
      EXPECT_GE(int(reached[i].size()), tabs->GetCharHeight()) << "page " << pages[i]->GetId();
      EXPECT_EQ(pages[i]->GetPosition().y, top) << "page " << pages[i]->GetId();
    }

    // Every page within the tab control's height (the bar scrolls to it).
    for (wxWindow* page : pages)
      EXPECT_LE(page->GetRect().GetBottom(), tabs->GetClientSize().y) << "page " << page->GetId();
    // A page with a tab per transceiver, with each of them in turn.
    for (wxWindow* page : pages) {
      std::set<std::string> found;
      for (const std::string& misfit : misfits(tabs, page))
        found.insert(misfit);
      wxWindow* transceivers = page->FindWindow(7099);
      for (int x = 2; transceivers && x < transceivers->GetClientSize().x; x += 10) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(wxPoint(x, 10));
        down.SetEventObject(transceivers);
        transceivers->GetEventHandler()->ProcessEvent(down);
        pump(10); // the selected transceiver is shown on the UI thread's next turn
        for (const std::string& misfit : misfits(tabs, page))
          found.insert(misfit);
      }
      EXPECT_THAT(found, testing::IsEmpty()) << "page " << page->GetId();
    }
    language->release();
  }
  settings->disconnect_delegates(&sounder, &ctrl);
  destroy();
  pump();
  module.close();
}

// Docked beside a tall main window, the alarm page's error list takes the
// height the page leaves below the transceivers' tabs, not a row and a half;
// a short panel still scrolls to the pages' own height.
TEST_F(library, the_error_list_is_as_tall_as_the_alarm_page_allows) {
  ASSERT_TRUE(module.open(s_platform::from_utf8(KVR_DLGPACK_FILE))) << s_platform::to_utf8(module.error());
  auto create_settings = entry<s_gui::create_settings_panel_fn>("create_settings_panel");
  auto destroy = entry<s_gui::destroy_windows_fn>("destroy_windows");
  ASSERT_FALSE(HasFailure());
  s_gui::i_gui_os_window_panel* settings = create_settings(to_native_window(frame), false);
  ASSERT_NE(settings, nullptr);
  panels = {settings};
  new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(10, 10));
  for (const int height : {880, 700, 400}) {
    SCOPED_TRACE(height);
    dock(settings, height);
    ASSERT_TRUE(select_page(7019));
    wxWindow* tabs = frame->FindWindow(7095);
    wxWindow* list = settings_page(7019)->FindWindow(7212);
    ASSERT_TRUE(tabs && list);
    const int list_bottom = origin_in(list, tabs).y + list->GetSize().y;
    const int room = tabs->GetClientSize().y;
    EXPECT_GE(list_bottom, room - 30) << "the list ends where the page does";
    EXPECT_LE(list_bottom, room);
    if (height >= 700) {
      EXPECT_GE(list->GetSize().y, height - 580) << "the list takes the room below the tabs";
    }
  }
  destroy();
  pump();
  module.close();
}

// What the recorder page's file-size slider sends as the operator works it.
struct s_file_sizes {
  std::vector<int> sent;
  void on_type_record(s_gui::e_type_record, unsigned char size) { sent.push_back(size); }
};

// The recorder page's file-size slider, worked with the mouse and the keys
// through the X server as the operator does: every move reaches the
// application with the slider's new value, and the page shows what came
// back. Up and Page Up move it towards its least value, as the toolkit's
// sliders do.
TEST_F(library, the_file_size_slider_follows_the_mouse_and_the_keys) {
  ASSERT_TRUE(module.open(s_platform::from_utf8(KVR_DLGPACK_FILE))) << s_platform::to_utf8(module.error());
  auto create_settings = entry<s_gui::create_settings_panel_fn>("create_settings_panel");
  auto update_texts = entry<s_gui::update_texts_windows_fn>("update_texts_windows");
  auto destroy = entry<s_gui::destroy_windows_fn>("destroy_windows");
  ASSERT_FALSE(HasFailure());
  s_gui::i_gui_os_window_panel* settings = create_settings(to_native_window(frame), false);
  ASSERT_NE(settings, nullptr);
  panels = {settings};
  s_platform::s_dynlib english;
  ASSERT_TRUE(english.open(s_platform::from_utf8(KVR_BIN_DIR) + L"/language/english.lng"));
  s_resources::i_language* language =
      english.function<s_resources::create_language_object_fn>("create_language_object")();
  ASSERT_NE(language, nullptr);
  s_gui::s_gui_sounder_delegates sounder;
  s_gui::s_gui_ctrl_delegates ctrl;
  settings->connect_delegates(&sounder, &ctrl);
  // The application hears it after the page, as it subscribes later.
  s_file_sizes application;
  s_dlgpack::subscribe(ctrl.s_recorder_set_type_record_dlgt, &application, &s_file_sizes::on_type_record);
  update_texts(language);
  dock(settings);
  ASSERT_TRUE(select_page(7017));
  wxWindow* slider = settings_page(7017)->FindWindow(7139);
  auto* shown = dynamic_cast<wxTextCtrl*>(settings_page(7017)->FindWindow(7092));
  ASSERT_TRUE(slider && shown);
  frame->Raise();
  pump(300);

  wxUIActionSimulator operator_;
  const wxRect at = slider->GetScreenRect();
  operator_.MouseMove(at.x + at.width / 2, at.y + at.height / 2);
  pump(50);
  operator_.MouseClick();
  ASSERT_TRUE(pump_until([&] { return !application.sent.empty(); })) << "the click reached nothing";
  EXPECT_THAT(application.sent.back(), testing::AllOf(testing::Gt(30), testing::Lt(75))); // about the middle
  const struct {
    int key;
    int size;
  } keys[] = {{WXK_END, 100}, {WXK_PAGEUP, 90}, {WXK_LEFT, 89}, {WXK_UP, 88},   {WXK_PAGEDOWN, 98},
              {WXK_HOME, 5},  {WXK_RIGHT, 6},   {WXK_DOWN, 7},  {WXK_PAGEUP, 5}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    operator_.Char(k.key);
    EXPECT_TRUE(pump_until([&] { return application.sent.back() == k.size; }))
        << "sent " << application.sent.back();
  }
  EXPECT_EQ(shown->GetValue(), "5");

  ctrl.s_recorder_set_type_record_dlgt.remove(&application, &s_file_sizes::on_type_record);
  settings->disconnect_delegates(&sounder, &ctrl);
  destroy();
  pump();
  language->release();
  module.close();
}

// The settings panel is laid out while it is made, before it has a size:
// nothing of it may then be given a width GTK refuses.
TEST_F(library, makes_and_docks_the_settings_panel_without_toolkit_complaints) {
  ASSERT_TRUE(module.open(s_platform::from_utf8(KVR_DLGPACK_FILE))) << s_platform::to_utf8(module.error());
  auto create_settings = entry<s_gui::create_settings_panel_fn>("create_settings_panel");
  auto destroy = entry<s_gui::destroy_windows_fn>("destroy_windows");
  ASSERT_FALSE(HasFailure());

  s_toolkit_complaints complaints;
  s_gui::i_gui_os_window_panel* settings = create_settings(to_native_window(frame), false);
  ASSERT_NE(settings, nullptr);
  panels = {settings};
  dock(settings);
  EXPECT_THAT(complaints.messages, testing::IsEmpty());
  destroy();
  pump();
  module.close();
}

} // namespace
