#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/gdi_bitmap.h"
#include "shared/fourcc.h"
#include "shared/i_bitmap_resource.h"
#include "shared/i_device.h"
#include "shared/i_echo_channel.h"
#include "shared/i_lang_controller.h"
#include "shared/i_main.h"
#include "shared/s_variant.h"
#include "tests/support/null_profile.h"

// What the settings dialogs' tests give the dialogs in place of the
// application's services.
namespace s_core::s_test {

// A main controller of folders that hold the files a test names: find_files
// tells every file of the folder whose name ends as the mask's "*." part
// says, in the order given; remove_file removes it, or fails with the
// result a test sets. Its profile store answers check_password with the
// code a test sets, and load with the code a test sets for the path (a
// profile without one).
class s_fake_main final : public i_main {
public:
  class s_profile final : public s_null_profile {
  public:
    void check_password(s_result* result, const wchar_t* path, const wchar_t* password) override {
      checked.emplace_back(path);
      if (code)
        result->code = code;
    }
    void load(s_result* result, const wchar_t* path, void** data, int* size) override {
      loaded.emplace_back(path);
      *data = nullptr;
      *size = 0;
      if (const auto it = load_codes.find(path); it != load_codes.end() && it->second)
        result->code = it->second;
    }
    uint32_t code = 0;
    std::vector<std::wstring> checked;
    std::map<std::wstring, uint32_t> load_codes;
    std::vector<std::wstring> loaded;
  };

  std::map<std::wstring, std::vector<std::wstring>> folders;
  std::vector<std::wstring> searches; // folder + mask
  std::vector<std::wstring> removed;
  int32_t remove_failure = 0; // nonzero: "DFMO" with this detail
  s_profile* profile = new s_profile;

  ~s_fake_main() override { profile->release(); }

  void find_files(const wchar_t* folder, const wchar_t* mask, i_listen_filenames* listener) override {
    searches.push_back(std::wstring(folder) + mask);
    const std::wstring tail = std::wstring(mask).substr(1); // ".dat"
    for (const std::wstring& name : folders[folder])
      if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
        listener->on_file_name((std::wstring(folder) + name).c_str());
  }
  int remove_file(s_result* result, const wchar_t* path) override {
    if (remove_failure) {
      result->code = fourcc("DFMO");
      result->detail = remove_failure;
      return -1;
    }
    removed.emplace_back(path);
    for (auto& [folder, names] : folders)
      for (auto it = names.begin(); it != names.end(); ++it)
        if (folder + *it == path) {
          names.erase(it);
          return 0;
        }
    return 0;
  }
  i_profile* get_profile() override {
    profile->add_ref();
    return profile;
  }

  bool init(const wchar_t*, const wchar_t*, bool) override { return true; }
  bool init_modules() override { return true; }
  bool apply_screen(i_window*) override { return true; }
  s_graph::i_double_buffer* get_renderer() override { return nullptr; }
  bool init_renderer(s_graph::i_gl_target*) override { return false; }
  void tick(unsigned) override {}
  s_resources::i_language* get_language() override { return nullptr; }
  i_config* get_config() override { return nullptr; }
  s_resources::i_theme_mgr* get_theme_mgr() override { return nullptr; }
  s_resources::i_lang_controller* get_lang_controller() override { return nullptr; }
  s_devices::i_unitmaster* get_unitmaster() override { return nullptr; }
  void enum_devices(const wchar_t*, s_devices::i_device_enum*, int) override {}
  s_proto::i_storage_packets* get_storage() override { return nullptr; }
};

// The texts of a language pack: the test's, and "T:<key>" for any other key.
class s_fake_language final : public s_resources::i_language {
public:
  std::map<std::string, std::wstring> texts;

  const wchar_t* get_text(const char* key) override {
    auto it = texts.find(key);
    if (it == texts.end())
      it = texts.emplace(key, L"T:" + std::wstring(key, key + std::char_traits<char>::length(key))).first;
    return it->second.c_str();
  }
};

// A record player by its named parameters: the extensions it lists, the
// files it accepts (by path) with their texts; the file name it was given.
class s_fake_player final : public s_devices::i_device {
public:
  std::vector<std::wstring> extensions;
  struct s_file {
    std::wstring date, time, duration, version, size;
    bool time_is_text = true;
  };
  std::map<std::wstring, s_file> playable;
  std::wstring file_name; // chosen
  std::wstring looked_at; // the file whose texts are answered

  bool set_param(const wchar_t* name, s_variant* value) override {
    if (std::wstring(name) != L"set_file_name" || !value || value->kind != var_wstring)
      return false;
    file_name = value->value.ws;
    return true;
  }
  bool get_param(const wchar_t* name, s_variant* value) override {
    const std::wstring n = name;
    if (n == L"get_extension") {
      if (!value || value->kind != var_uchar || value->value.uc >= extensions.size())
        return false;
      value->set_wstring(extensions[value->value.uc].c_str());
      return true;
    }
    if (n == L"is_right_file") {
      // The chooser looks at a file by its path; the chosen one stays.
      if (!value || value->kind != var_wstring)
        return false;
      looked_at = value->value.ws;
      return playable.count(looked_at) != 0;
    }
    const auto file = playable.find(looked_at);
    if (file == playable.end())
      return false;
    const s_file& f = file->second;
    if (n == L"get_time_begin" && !f.time_is_text) {
      value->set_int(0);
      return true;
    }
    const std::map<std::wstring, std::wstring> texts = {{L"get_date_create", f.date},
                                                        {L"get_time_begin", f.time},
                                                        {L"get_duration", f.duration},
                                                        {L"get_version", f.version},
                                                        {L"get_size", f.size}};
    const auto text = texts.find(n);
    if (text == texts.end())
      return false;
    value->set_wstring(text->second.c_str());
    return true;
  }

  void bind_links(s_io::i_wirehub*) override {}
  void set_storage(s_proto::i_storage_packets*) override {}
  void configure(const s_device_entry*) override {}
  void set_callback(s_devices::i_callback_device_obj*) override {}
  void tick(unsigned) override {}
  void notify(const wchar_t*, s_variant*) override {}
  void apply_config() override {}
};

// An echogram view, main or extended, whose settings a test sets; it notes
// the gains set.
class s_fake_channel final : public s_gui::i_echo_channel {
public:
  s_gui::s_id_trn_channel id{L"SND1", 1};
  int filter = 0, main_mode = 0, ext_mode = 0;
  unsigned char scale = 6, gain = 0;
  bool ext = false;
  std::vector<int> gains_set;

  const s_gui::i_id_trn_channel* get_id_trn_channel() const override { return &id; }
  unsigned short get_range() const override { return 100; }
  unsigned char get_range_index() const override { return 0; }
  bool step_range(int) override { return false; }
  unsigned short get_shift() const override { return 0; }
  bool step_shift(short) override { return false; }
  void set_ping_filter(int) override {}
  int get_ping_filter() const override { return filter; }
  void set_scale_db(unsigned char) override {}
  unsigned char get_scale_db() const override { return scale; }
  void set_gain(unsigned char value) override {
    gain = value;
    gains_set.push_back((signed char)value);
  }
  unsigned char get_gain() const override { return gain; }
  void set_filter_db(short) override {}
  short get_filter_db() const override { return 0; }
  bool is_ext_view() const override { return ext; }
  void set_view_mode_main(int) override {}
  int get_view_mode_main() const override { return main_mode; }
  void set_view_mode_ext(int) override {}
  int get_view_mode_ext() const override { return ext_mode; }
};

// A thumbnail as the theme manager's loader hands it over: a picture of the
// screenshot chooser's thumbnail size, its bytes from `shade`.
class s_thumbnail final : public s_resources::i_bitmap_resource {
public:
  explicit s_thumbnail(uint8_t shade = 0) : m_dib(s_platform::create_dib_section(100, 73)) {
    for (size_t i = 0; i < m_dib->bits.size(); ++i)
      m_dib->bits[i] = uint8_t(shade + (i % 3) * 40);
  }
  ~s_thumbnail() override { s_platform::delete_bitmap(m_dib); }
  bool export_pixels(int, int, int, int, int) override { return false; }
  const uint8_t* pixels(int*) override { return nullptr; }
  void free_pixels() override {}
  s_platform::h_bitmap hbitmap() override { return m_dib; }
  void stretch(int, int, s_resources::s_bitmap_error*) override {}
  int width() override { return 100; }
  int height() override { return 73; }
  bool has_alpha() override { return false; }

private:
  s_platform::h_bitmap m_dib;
};

} // namespace s_core::s_test
