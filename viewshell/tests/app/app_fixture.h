#pragma once
#include <map>
// The application object over fakes: a main controller whose services write
// one life journal, devices that journal their parameters, the panel fakes,
// the test build of the dialogs' library in a program folder of the test's
// own, and a recording drawing surface.
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panelset/controls/i_gui_button_ctrl.h"
#include "panelset/controls/s_gui_ctrl.h"
#include "platform/utf16.h"
#include "shared/i_config.h"
#include "shared/i_gl_target.h"
#include "shared/i_main.h"
#include "shared/i_packet.h"
#include "shared/i_profile.h"
#include "shared/packet_types.h"
#include "storage/s_storage_packets.h"
#include "tests/support/fake_theme_mgr.h"
#include "tests/support/panel_language.h"
#include "tests/support/recording_surface.h"
#include "viewshell/app/s_viewshell.h"
#include "viewshell/tests/app/fake_panels.h"
#include "viewshell/tests/fake_sounder.h"

namespace s_core::s_test {

// The order the services were made, asked and let go.
struct s_life {
  std::vector<std::string> lines;
  void add(const std::string& line) { lines.push_back(line); }
  bool has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

// A service that writes its last release into the life journal.
template <class I> class s_journaled : public I {
public:
  s_journaled(s_life& life, std::string name) : m_life(life), m_name(std::move(name)) {}

protected:
  void last_release() override {
    m_life.add(m_name + " released");
    delete this;
  }
  s_life& m_life;
  std::string m_name;
};

class s_test_store final : public s_journaled<s_proto::i_storage_packets> {
public:
  using s_journaled::s_journaled;
  void add_listener(uint32_t type, s_proto::i_listener_event_packet*, uint32_t) override {
    m_life.add("listen " + s_platform::to_utf8(fourcc_wtext(type)));
  }
  void remove_listener(uint32_t type, s_proto::i_listener_event_packet*) override {
    m_life.add("unlisten " + s_platform::to_utf8(fourcc_wtext(type)));
  }
  void put_data(uint32_t type, const void* data, uint32_t size, int32_t) override {
    if (type == s_proto::packet_type::sss1.code && size == sizeof(s_data::s_server_state_struct))
      published.push_back(*static_cast<const s_data::s_server_state_struct*>(data));
  }
  void put_packet(s_proto::i_packet*) override {}
  std::vector<s_data::s_server_state_struct> published;
};

class s_test_profile final : public s_journaled<i_profile> {
public:
  using s_journaled::s_journaled;
  void reserved(uint32_t, uint32_t) override {}
  void load(s_result* result, const wchar_t* path, void** data, int* size) override {
    m_life.add("profile load " + s_platform::to_utf8(path));
    // Never read: a store that cannot open the file, unless told otherwise
    // or given a disk, which holds what was saved.
    result->code = load_code;
    if (!disk)
      return;
    const auto found = disk->find(path);
    result->code = found == disk->end() ? fourcc("PFCO") : 0;
    if (found != disk->end()) {
      *data = found->second.data();
      *size = int(found->second.size());
    }
  }
  uint32_t load_code = fourcc("PFCO");
  void save(s_result*, const wchar_t* path, const wchar_t*, const void* data, int size) override {
    m_life.add("profile save " + s_platform::to_utf8(path));
    if (disk)
      (*disk)[path].assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  }
  // Blobs by path, kept across the programs of a test.
  std::map<std::wstring, std::vector<uint8_t>>* disk = nullptr;
  void check_password(s_result*, const wchar_t*, const wchar_t*) override {}
  void check_password2(s_result*, const wchar_t*, const wchar_t*) override {}
  void check_password_ex(s_result*, const wchar_t*, const wchar_t*, const wchar_t*) override {}
};

class s_test_config final : public s_journaled<i_config> {
public:
  using s_journaled::s_journaled;
  bool load_configuration(const wchar_t*) override { return true; }
  bool save_configuration(const wchar_t*) override { return true; }
  bool initialize_devices(s_devices::i_unitmaster*) override { return true; }
  bool initialize_io(s_io::i_wirehub*) override { return true; }
  bool initialize_languages(s_resources::i_lang_controller*) override { return true; }
  bool initialise_profile(i_profile*) override { return true; }
  bool initialize_theme(s_resources::i_theme_mgr*) override { return true; }
  bool apply_screen(i_window*) override { return true; }
  const wchar_t* get_userdata_path() override { return userdata.c_str(); }
  bool get_try_fbo() override { return false; }
  bool get_change_syscolors() override { return false; }
  std::wstring userdata;
};

class s_test_theme final : public s_fake_theme_mgr {
public:
  explicit s_test_theme(s_life& life) : m_life(life) {}
  void done() override { m_life.add("theme done"); }
  void start_loader(s_graph::i_double_buffer*) override { m_life.add("theme loader"); }
  void save_screenshot(const wchar_t* jpeg_path, s_graph::i_gl_target* window, int a, int b) override {
    s_fake_theme_mgr::save_screenshot(jpeg_path, window, a, b);
    if (on_screenshot)
      on_screenshot();
  }
  // Told of each screenshot as it is taken.
  std::function<void()> on_screenshot;

protected:
  void last_release() override {
    m_life.add("theme released");
    delete this;
  }

private:
  s_life& m_life;
};

class s_test_surface final : public s_recording_surface {
public:
  explicit s_test_surface(s_life& life) : s_recording_surface(800, 600), m_life(life) {}
  bool init(s_graph::i_gl_target*) override { return true; }
  void done(s_graph::i_gl_target*) override { m_life.add("renderer done"); }

protected:
  void last_release() override {
    m_life.add("renderer released");
    delete this;
  }

private:
  s_life& m_life;
};

// A device that journals its parameters (through the sounder fake's
// journal) and its callback.
class s_test_device final : public s_devices::i_device {
public:
  s_test_device(s_device_journal& journal, std::string id) : m_journal(journal), m_id(std::move(id)) {}
  void bind_links(s_io::i_wirehub*) override {}
  void set_storage(s_proto::i_storage_packets*) override {}
  void configure(const s_device_entry*) override {}
  bool set_param(const wchar_t* name, s_variant* value) override {
    m_journal.add(m_id + " " + s_platform::to_utf8(name) + describe_value(value));
    const std::wstring n = name ? name : L"";
    if ((n == L"enable_record" || n == L"disable_record") && value && value->kind == var_wstring &&
        groups.count(value->value.ws))
      groups[value->value.ws] = n == L"enable_record";
    return true;
  }
  bool get_param(const wchar_t* name, s_variant* value) override {
    m_journal.add(m_id + " ? " + s_platform::to_utf8(name));
    if (std::wstring(name) == L"is_navigable" && value) {
      value->set_uchar(navigable ? 1 : 0);
      return true;
    }
    if (const auto it = numbers.find(name); it != numbers.end() && value) {
      value->set_uint(it->second);
      return true;
    }
    if (const auto it = flags.find(name); it != flags.end() && value) {
      value->set_bool(it->second);
      return true;
    }
    if (name && std::wstring(name) == L"is_record_enabled") {
      const auto group = value && value->kind == var_wstring ? groups.find(value->value.ws) : groups.end();
      if (group != groups.end())
        value->set_uchar(group->second ? 1 : 0);
      return group != groups.end();
    }
    return accepts_file;
  }
  void set_callback(s_devices::i_callback_device_obj* c) override { callback = c; }
  void tick(unsigned) override {}
  void notify(const wchar_t*, s_variant*) override {}
  void apply_config() override {}

  s_devices::i_callback_device_obj* callback = nullptr;
  bool accepts_file = false;
  bool navigable = true;                    // a player's answer to "is_navigable"
  std::map<std::wstring, uint32_t> numbers; // uint answers by query name
  std::map<std::wstring, bool> flags;       // bool answers by query name
  // A recorder's groups by name, each enabled or not.
  std::map<std::wstring, bool> groups;

private:
  s_device_journal& m_journal;
  std::string m_id;
};

// A language controller whose pack did not load.
class s_test_languages final : public s_resources::i_lang_controller {
public:
  bool load(const wchar_t*) override { return false; }
  s_resources::i_language* get_language() override { return nullptr; }
};

// Which step of the main controller fails. The controller's own start stops
// at its first failing step with what it made so far: nothing (init), the
// configuration object alone (configuration file), everything up to the
// language controller (language pack), everything but a loaded theme
// (theme module).
enum class e_fail {
  none,
  create,
  init,
  init_configuration,
  init_language,
  init_theme,
  init_modules,
  apply_screen,
  renderer
};

class s_test_main final : public s_journaled<i_main> {
public:
  // With `dispatching`, the packet store handed out is the real one, which
  // delivers on a dispatcher thread of its own.
  s_test_main(s_life& life, e_fail fail, bool dispatching = false)
      : s_journaled(life, "main"), m_fail(fail), m_dispatching(dispatching) {}
  ~s_test_main() override {
    for (i_ref* r : std::initializer_list<i_ref*>{store, live_store, profile, config, theme, renderer,
                                                  language, languages})
      if (r)
        r->release();
    delete unitmaster;
  }
  bool init(const wchar_t*, const wchar_t* file, bool allow) override {
    m_life.add("main init " + s_platform::to_utf8(file) + (allow ? " colours" : ""));
    if (m_fail == e_fail::init)
      return false;
    config = new s_test_config(m_life, "config");
    if (m_fail == e_fail::init_configuration)
      return false;
    store = new s_test_store(m_life, "store");
    if (m_dispatching)
      live_store = s_proto::create_storage_packets();
    profile = new s_test_profile(m_life, "profile");
    renderer = new s_test_surface(m_life);
    if (m_fail == e_fail::init_language) {
      languages = new s_test_languages;
      return false;
    }
    theme = new s_test_theme(m_life);
    if (m_fail == e_fail::init_theme)
      return false;
    language = new s_panel_language;
    return true;
  }
  bool init_modules() override {
    m_life.add("main init_modules");
    if (m_fail == e_fail::init_modules)
      return false;
    unitmaster = new s_fake_unitmaster;
    return true;
  }
  bool apply_screen(i_window*) override { return m_fail != e_fail::apply_screen; }
  s_graph::i_double_buffer* get_renderer() override { return held(renderer); }
  bool init_renderer(s_graph::i_gl_target*) override { return m_fail != e_fail::renderer; }
  void tick(unsigned) override { ++ticks; }
  s_resources::i_language* get_language() override { return held(language); }
  i_config* get_config() override { return held(config); }
  s_resources::i_theme_mgr* get_theme_mgr() override { return held(theme); }
  s_resources::i_lang_controller* get_lang_controller() override { return held(languages); }
  i_profile* get_profile() override { return held(profile); }
  s_devices::i_unitmaster* get_unitmaster() override {
    if (unitmaster)
      unitmaster->add_ref();
    return unitmaster;
  }
  void enum_devices(const wchar_t*, s_devices::i_device_enum*, int) override {}
  s_proto::i_storage_packets* get_storage() override {
    return live_store ? held(live_store) : static_cast<s_proto::i_storage_packets*>(held(store));
  }
  void find_files(const wchar_t*, const wchar_t*, i_listen_filenames*) override {}
  int remove_file(s_result*, const wchar_t*) override { return 0; }

  s_test_store* store = nullptr;
  s_proto::i_storage_packets* live_store = nullptr;
  s_test_profile* profile = nullptr;
  s_test_config* config = nullptr;
  s_test_theme* theme = nullptr;
  s_test_surface* renderer = nullptr;
  s_panel_language* language = nullptr;
  s_test_languages* languages = nullptr;
  s_fake_unitmaster* unitmaster = nullptr;
  std::atomic<int> ticks{0};

private:
  template <class T> T* held(T* p) {
    if (p)
      p->add_ref();
    return p;
  }
  e_fail m_fail;
  bool m_dispatching;
};

// The drawing side of a test's host: the GL target the window draws with, a
// clock the test moves (the real one while empty), and the ticks asked for
// at a time.
struct s_test_drawing {
  s_graph::i_gl_target* target = nullptr;
  std::optional<std::chrono::steady_clock::time_point> now;
  std::vector<std::chrono::milliseconds> timed_asks;
};

class s_test_host final : public s_app::i_host_port {
public:
  s_test_host(s_life& life, e_fail fail, s_test_main** made, bool dispatching = false,
              s_test_drawing* drawing = nullptr)
      : m_life(life), m_fail(fail), m_made(made), m_dispatching(dispatching), m_drawing(drawing) {}
  i_main* create_main() override {
    if (m_fail == e_fail::create)
      return nullptr;
    *m_made = new s_test_main(m_life, m_fail, m_dispatching);
    return *m_made;
  }
  s_graph::i_gl_target* gl_target(native_window) override { return m_drawing ? m_drawing->target : nullptr; }
  void request_tick_in(std::chrono::milliseconds delay) override {
    if (m_drawing)
      m_drawing->timed_asks.push_back(delay);
  }
  std::chrono::steady_clock::time_point now() override {
    return m_drawing && m_drawing->now ? *m_drawing->now : std::chrono::steady_clock::now();
  }
  void set_focus(native_window) override { m_life.add("focus"); }
  void error_box(native_window, const wchar_t* text, const wchar_t* caption) override {
    m_life.add("box " + s_platform::to_utf8(caption) + ": " + s_platform::to_utf8(text));
  }
  void warning_box(native_window, const wchar_t* text, const wchar_t* caption) override {
    m_life.add("warning " + s_platform::to_utf8(caption) + ": " + s_platform::to_utf8(text));
  }

private:
  s_life& m_life;
  e_fail m_fail;
  s_test_main** m_made;
  bool m_dispatching;
  s_test_drawing* m_drawing;
};

class s_test_window final : public i_window {
public:
  explicit s_test_window(s_life& life) : m_life(life) {}
  int set_screen_mode(bool, bool) override { return 1; }
  void set_rect(const s_window_rect*) override {}
  void get_window_rect(s_window_rect* r) override { *r = {10, 20, 1000, 700}; }
  void get_saved_rect(s_window_rect* r) override { *r = {0, 0, 800, 600}; }
  void begin_drag(bool pressed) override { m_life.add(pressed ? "drag" : "drop"); }
  void close() override { m_life.add("window close"); }

private:
  s_life& m_life;
};

// A button as a panel passes it to the application: its checked state
// after the click.
class s_clicked_button final : public s_gui::s_gui_ctrl<s_gui::i_gui_button_ctrl> {
public:
  explicit s_clicked_button(bool down) : m_down(down) {}
  void set_listener(s_gui::i_btn_listener*) override {}
  void set_id(unsigned) override {}
  unsigned get_id() override { return 0; }
  void set_skin(s_graph::i_bitmap*, short, short, short, short, const s_gui::s_rect*) override {}
  void set_icon(s_graph::i_bitmap*, const s_graph::s_sprite_cell*) override {}
  void set_text_color(const s_gui::tpl_s_color<uint8_t>*, int) override {}
  void set_toggle(bool) override {}
  bool is_checked() override { return m_down; }
  void set_checked(bool) override {}
  void set_tooltip_text(const wchar_t*, int) override {}
  void set_tooltip_ctrl(s_gui::i_gui_tooltip_ctrl*) override {}

private:
  bool m_down;
};

// The running test's own folder under the build's tests folder `area`, made
// afresh with an empty program folder "bin/" in it.
inline std::filesystem::path fresh_test_folder(const std::string& area) {
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path root = std::filesystem::path(KVR_BIN_DIR).parent_path() / "tests" / area /
                                     (std::string(test->test_suite_name()) + "-" + test->name());
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "bin");
  return root;
}

// A program folder "<root>/bin/" with the test build of the dialogs'
// library, and the application made over it.
class app_fixture : public testing::Test {
protected:
  void SetUp() override {
    panel_journal().clear();
    m_root = fresh_test_folder("viewshell-app");
    m_journal = m_root / "dialogs.txt";
    ::setenv("KVR_FAKE_DLGPACK_JOURNAL", m_journal.c_str(), 1);
    ::unsetenv("KVR_FAKE_DLGPACK_EXIT");
  }
  void TearDown() override {
    if (app) {
      app->done();
      app->release();
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }

  std::wstring bin() const { return s_platform::from_utf8((m_root / "bin").string() + "/"); }
  void install_dialogs(const char* file = KVR_FAKE_DLGPACK) {
    std::filesystem::copy_file(file, m_root / "bin" / "dlgpack.so");
  }
  void make(e_fail fail = e_fail::none) {
    app = new s_viewshell(bin(), std::make_unique<s_test_host>(life, fail, &main, false, &drawing),
                          fake_panel_factories());
  }
  // The application over the given panels and the real packet store.
  void make_live(const s_gui::s_panel_factories& panels) {
    app = new s_viewshell(bin(), std::make_unique<s_test_host>(life, e_fail::none, &main, true, &drawing),
                          panels);
  }
  // Made, started and given its window: the whole start of a host.
  void start(bool embedded = false, std::vector<s_fake_unitmaster::s_item> devices = {}) {
    install_dialogs();
    make();
    ASSERT_TRUE(app->init(L"configuration.xml", embedded ? nullptr : &window, embedded));
    main->unitmaster->devices = std::move(devices);
    ASSERT_TRUE(app->set_hwnd(nullptr));
    app->on_size(1000, 700);
  }
  // Made and started again in the same folder, as the next run of a host:
  // its profile store keeps what is saved on `disk` from run to run;
  // `before_window` runs once the application is made, before its start.
  void start_on(std::map<std::wstring, std::vector<uint8_t>>& disk,
                std::vector<s_fake_unitmaster::s_item> devices = {},
                const std::function<void()>& before_window = {}) {
    std::filesystem::remove(m_root / "bin" / "dlgpack.so");
    install_dialogs();
    make();
    ASSERT_TRUE(app->init(L"configuration.xml", &window, false));
    main->profile->disk = &disk;
    main->unitmaster->devices = std::move(devices);
    if (before_window)
      before_window();
    ASSERT_TRUE(app->set_hwnd(nullptr));
  }
  // The run's end: done, and the application gone.
  void end_run() {
    app->done();
    app->release();
    app = nullptr;
  }
  std::vector<std::string> dialogs() const { return s_host_lines(m_journal); }
  static std::vector<std::string> s_host_lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }
  // The button panels' checked state of one id: main page, options page,
  // main column, options column (-1 where the panel lacks the button).
  std::vector<int> checked(unsigned id) const {
    std::vector<int> states;
    const s_gui::s_main_screen& s = app->screen();
    for (s_gui::i_gui_buttons_panel* p : {s.main_page, s.options_page, s.main_column, s.options_column})
      states.push_back(p ? int(p->is_button_checked(id)) : -1);
    return states;
  }

  s_life life;
  s_test_drawing drawing;
  s_test_main* main = nullptr;
  s_test_window window{life};
  s_viewshell* app = nullptr;
  std::filesystem::path m_root;
  std::filesystem::path m_journal;
};

} // namespace s_core::s_test
