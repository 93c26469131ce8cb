#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "language/english/s_english_lang.h"
#include "language/russian/s_russian_lang.h"
#include "lexhub/lexhub.h"
#include "platform/dynlib.h"
#include "platform/utf16.h"
#include "platform/wformat.h"
#include "shared/color_schemes.h"
#include "shared/language_module.h"

using namespace s_core;
using namespace s_core::s_resources;

namespace {

// Every key the display, the settings pages and the application look up, in
// table order; the English pack lacks only "loc_enabled_extension".
// clang-format off
const std::vector<std::string> all_keys = {
    "copyright", "version", "local_time", "utc_time", "latitude", "longitude", "cog", "sog", "knot",
    "tmp", "tmpt", "tsd", "catch", "ts_down", "ts_up", "ts_duble", "es", "pl", "bt", "zm", "kHz", "m",
    "loc_btn_clear", "loc_btn_close", "loc_btn_ok", "loc_btn_cancel", "loc_btn_apply", "loc_btn_exit",
    "loc_btn_delete", "loc_btn_load", "loc_btn_save", "loc_btn_find", "loc_btn_chg_ip",
    "loc_btn_install_trn", "loc_btn_uninstall_trn", "loc_btn_calculate", "loc_btn_default_settings",
    "loc_question", "loc_settings", "loc_title_display", "loc_display_settings_st",
    "loc_display_channel_proc", "loc_pallete_choos_st", "loc_scroll_speed_st", "loc_ping_rate",
    "loc_ping_rate_units", "loc_grid_lines_st", "loc_off", "loc_right_rb", "loc_left_rb", "loc_top_rb",
    "loc_bottom_rb", "loc_title_hf", "loc_title_lf", "loc_title_trawl_zond", "loc_filter_st",
    "loc_filter_min", "loc_filter_norm", "loc_filter_max", "loc_view_type_st", "loc_view_normal",
    "loc_view_wline", "loc_view_bottom", "loc_view_outline", "loc_color_db_st", "loc_color_gray",
    "loc_color_8", "loc_color_15", "loc_color_38", "loc_subtheme_day", "loc_subtheme_dusk",
    "loc_subtheme_night", "loc_subtheme_night_inv", "loc_extern_sync", "loc_pallete_shifting",
    "loc_enabled_extension", "loc_extension_panel", "loc_panel_placement", "loc_nav_block", "loc_time",
    "loc_speed", "loc_coord", "loc_heading", "loc_snd_block", "loc_temp_snd", "loc_tw_block", "loc_tds",
    "loc_temp_tw", "loc_tcs", "loc_trn_block", "loc_gain", "loc_tvg", "loc_filter", "loc_wvelocity",
    "loc_power", "loc_alarm", "loc_show_add_bl", "log_tranciever_settings", "loc_tranciever_list",
    "loc_type", "loc_sn", "loc_port", "loc_status", "loc_ver_sw", "loc_crc_sw", "loc_tvg_off",
    "loc_tvg_min", "loc_tvg_norm", "loc_tvg_max", "loc_gain_off", "loc_gain_min", "loc_gain_norm",
    "loc_gain_max", "loc_power_min", "loc_power_norm", "loc_power_max", "loc_tvg_up", "loc_tvg_down",
    "loc_chirp", "loc_add_12_db", "loc_gain_up", "loc_gain_down", "loc_trn_info", "loc_ver_trn",
    "loc_crc_trn", "loc_auto_gain", "loc_mode_trawl_down", "loc_mode_trawl_up",
    "loc_mode_trawl_up_down", "loc_mode_work", "log_ground_settings", "loc_enable_calc_ground_out",
    "loc_search_adaptive", "loc_search_by_level", "loc_type_search_ground", "loc_level_search_ground",
    "loc_enable_calc_ground", "log_sensor_settings", "log_catch_1", "log_catch_2", "log_catch_3",
    "log_catch_4", "loc_trawl_catch_sensor", "loc_trawl_depth_sensor", "loc_adjusment_depth_sensor",
    "log_alarm_settings", "loc_none", "loc_depth_alarm", "loc_danger_depth_alarm", "loc_sounds_alarm",
    "loc_alarm_more", "loc_alarm_less", "loc_alarm_danger", "loc_ts_alarms", "loc_sound_catch_1",
    "loc_sound_catch_2", "loc_sound_dam_cable", "loc_depth_alarm_up", "loc_depth_alarm_down",
    "loc_alarm_up", "loc_alarm_down", "loc_error_title", "loc_error_time_title", "loc_error_desc_title",
    "log_velocity_settings", "loc_calculate_velocity", "loc_temperature", "loc_depth", "loc_salty",
    "loc_set_velocity", "loc_velocity", "log_recorder_settings", "loc_title_echo_recorder",
    "loc_save_type", "loc_size_echo_file", "loc_size_file_mb", "loc_player_speed",
    "loc_scale_player_time", "loc_save_wo_limit", "loc_save_to_one_file", "loc_auto_create_one_file",
    "loc_title_nav_recorder", "loc_save_navigational_data", "log_about_settings",
    "loc_control_panel_st", "loc_list_of_files", "loc_filename", "loc_begin_time", "loc_duration",
    "loc_version", "loc_size", "loc_exit", "loc_choose_work_profile", "loc_enter_profile_name",
    "loc_chg_profile_name", "loc_del_profile", "loc_list_profiles", "loc_save_curr_profile",
    "loc_save_name_profile", "loc_save_password", "loc_profile_name", "loc_profile_name_empty",
    "loc_profile_empty_password", "loc_profile_rewrite_ask", "loc_profile_nocorr_pass_rewrite",
    "loc_profile_delete_ask", "loc_screenshot_delete_ask", "loc_waiting_please", "loc_error",
    "loc_err_dublicate_name", "loc_not_correct_password", "loc_type_password", "loc_palette_white",
    "loc_palette_white_half", "loc_palette_blue", "loc_palette_blue_half", "loc_palette_black",
    "loc_palette_black_half", "tab_main", "tab_settings", "tab_user_panel", "title_big", "title_small",
    "loc_shift", "loc_range", "loc_draw_echo_properties", "loc_draw_echo_properties_curt",
    "loc_type_draw_echo_main", "loc_view_pelagic_mode", "loc_view_bottom_mode", "loc_view_zoom_mode",
    "loc_type_draw_echo_ext", "loc_view_none_type", "loc_view_whiteline_type", "loc_view_contur_type",
    "loc_view_bottom_type", "loc_alarm_no_connected", "loc_alarm_no_echo", "loc_alarm_damaged_cable",
    "loc_alarm_depth_more", "loc_alarm_depth_less", "loc_alarm_depth_up", "loc_alarm_depth_down",
    "loc_alarm_depth_danger", "loc_alarm_catch_1", "loc_alarm_catch_2", "loc_error_no_freq",
    "loc_error_wrong_freq", "loc_error_all_telemetry_freq", "loc_error_depth", "loc_error_temp",
    "loc_error_temp_tr", "loc_error_catch", "loc_error_damaged_cable_ts", "loc_error_lost_coord",
    "loc_error_lost_time", "loc_error_lost_date", "loc_error_lost_speed", "loc_error_lost_heading",
    "loc_error_lost_temp", "loc_error_to_short_pingrate", "loc_error_open_file",
    "loc_error_cannot_delete_file", "loc_btn_tooltip_screenshot", "loc_btn_tooltip_extview",
    "loc_btn_tooltip_recorder", "loc_btn_tooltip_ascope", "loc_btn_tooltip_alarm",
    "loc_btn_tooltip_evmark", "loc_btn_tooltip_pallete_color", "loc_btn_tooltip_magnifier",
    "loc_btn_tooltip_ping", "loc_btn_tooltip_automode", "loc_btn_tooltip_range",
    "loc_btn_tooltip_shift", "loc_btn_tooltip_gain", "loc_btn_tooltip_tvg", "loc_btn_tooltip_power",
    "loc_btn_tooltip_pulse_filter", "loc_btn_tooltip_slides", "loc_btn_tooltip_color_filter",
    "loc_btn_tooltip_mode_view", "loc_btn_tooltip_player", "loc_btn_tooltip_settings",
    "loc_btn_tooltip_profiles", "loc_btn_tooltip_to_change_mode_control", "loc_btn_tooltip_play",
    "loc_btn_tooltip_pause", "loc_btn_tooltip_left", "loc_btn_tooltip_right",
    "loc_btn_tooltip_left_full", "loc_btn_tooltip_right_full", "loc_btn_tooltip_choose",
    "loc_btn_tooltip_min", "loc_btn_tooltip_max", "loc_btn_tooltip_plus", "loc_btn_tooltip_minus",
    "loc_btn_tooltip_close", "loc_btn_tooltip_pos", "loc_btn_tooltip_depth", "loc_btn_tooltip_cursor",
    "loc_enter_number", "loc_file_name_wrong", "loc_file_name_long", "loc_error_save_profile",
    "loc_error_profile_damaged", "loc_msg_reading_file", "loc_msg_file_refused", "loc_msg_file_damaged",
    "loc_msg_file_skipped", "loc_msg_disk_full", "loc_msg_disk_full_not_started", "loc_msg_record_failed",
    "loc_reason_cannot_open", "loc_reason_empty",
    "loc_reason_short_read", "loc_reason_bad_header", "loc_reason_other_kind", "loc_reason_bad_records",
    "loc_reason_bad_marks", "loc_reason_bad_settings", "loc_reason_no_lines", "loc_reason_not_tape",
    "loc_reason_code", "loc_unfinished",
    "loc_wait_sharing_server",
};
// clang-format on

const char* const russian_only = "loc_enabled_extension";

// The conversions callers fill in; every other text must hold none, since a
// stray placeholder in a text used as a format reads an argument nobody
// passed.
const std::map<std::string, std::wstring> placeholders = {
    // alarm banners: the limit in metres
    {"loc_alarm_depth_more", L"d"},
    {"loc_alarm_depth_less", L"d"},
    {"loc_alarm_depth_up", L"d"},
    {"loc_alarm_depth_down", L"d"},
    // error list: the source
    {"loc_error_no_freq", L"s"},
    {"loc_error_wrong_freq", L"s"},
    {"loc_error_all_telemetry_freq", L"s"},
    {"loc_error_depth", L"s"},
    {"loc_error_temp", L"s"},
    {"loc_error_temp_tr", L"s"},
    {"loc_error_catch", L"s"},
    {"loc_error_damaged_cable_ts", L"s"},
    {"loc_error_lost_coord", L"s"},
    {"loc_error_lost_time", L"s"},
    {"loc_error_lost_date", L"s"},
    {"loc_error_lost_speed", L"s"},
    {"loc_error_lost_heading", L"s"},
    {"loc_error_lost_temp", L"s"},
    {"loc_error_to_short_pingrate", L"s"},
    // file choosers: the path, and the path with the system's error
    {"loc_error_open_file", L"s"},
    {"loc_error_cannot_delete_file", L"sd"},
    {"loc_error_save_profile", L"s"},
    {"loc_error_profile_damaged", L"s"},
    // what the display says of a recording: the file, and its reason or the
    // per cent read
    {"loc_msg_reading_file", L"sd"},
    {"loc_msg_file_refused", L"ss"},
    {"loc_msg_file_damaged", L"ss"},
    {"loc_msg_file_skipped", L"ssssd"},
    {"loc_msg_disk_full", L"s"},
    {"loc_msg_record_failed", L"s"},
    {"loc_reason_code", L"s"},
    // echogram tooltip: position, depth and cursor depth texts
    {"loc_btn_tooltip_pos", L"s"},
    {"loc_btn_tooltip_depth", L"s"},
    {"loc_btn_tooltip_cursor", L"s"},
};

// Fills a text the way its callers do.
std::wstring fill(const wchar_t* format, const std::wstring& conversions) {
  if (conversions == L"d")
    return s_platform::format_wide(256, format, 75);
  if (conversions == L"s")
    return s_platform::format_wide(256, format, L"ARG");
  if (conversions == L"sd")
    return s_platform::format_wide(256, format, L"ARG", 75);
  if (conversions == L"ss")
    return s_platform::format_wide(256, format, L"ARG", L"ARG");
  if (conversions == L"ssssd")
    return s_platform::format_wide(256, format, L"ARG", L"ARG", L"ARG", L"ARG", 75);
  return format;
}

bool has_cyrillic(const std::wstring& text) {
  for (wchar_t c : text)
    if (c >= 0x0400 && c <= 0x04FF)
      return true;
  return false;
}

std::vector<std::string> keys_of(std::span<const s_lang_row> rows) {
  std::vector<std::string> keys;
  for (const auto& row : rows)
    keys.push_back(row.key);
  return keys;
}

// Both packs as the program loads them.
class packs : public testing::Test {
protected:
  static void SetUpTestSuite() {
    for (auto [hub, path] :
         {std::pair{&s_english, L"language/english.lng"}, std::pair{&s_russian, L"language/russian.lng"}}) {
      *hub = create_lexhub();
      ASSERT_TRUE((*hub)->load(path));
    }
  }
  static void TearDownTestSuite() {
    safe_release(s_english);
    safe_release(s_russian);
  }
  void SetUp() override {
    ASSERT_NE(m_english = s_english->get_language(), nullptr);
    ASSERT_NE(m_russian = s_russian->get_language(), nullptr);
  }
  void TearDown() override {
    safe_release(m_english);
    safe_release(m_russian);
  }

  static inline i_lang_controller* s_english = nullptr;
  static inline i_lang_controller* s_russian = nullptr;
  i_language* m_english = nullptr;
  i_language* m_russian = nullptr;
};

} // namespace

TEST(packs_tables, rows_hold_every_key_once_in_table_order) {
  std::vector<std::string> english_keys = all_keys;
  std::erase(english_keys, std::string(russian_only));
  EXPECT_EQ(keys_of(english_rows()), english_keys);
  EXPECT_EQ(keys_of(russian_rows()), all_keys);
  EXPECT_EQ(english_rows().size(), 325u);
  EXPECT_EQ(russian_rows().size(), 326u);
}

TEST_F(packs, every_key_has_a_text_and_its_callers_placeholders) {
  const std::wstring not_found = L"Not finded";
  for (const auto& key : all_keys) {
    const auto it = placeholders.find(key);
    const std::wstring expected = it == placeholders.end() ? L"" : it->second;
    const std::wstring russian = m_russian->get_text(key.c_str());
    const std::wstring english = m_english->get_text(key.c_str());
    EXPECT_FALSE(russian.empty()) << key;
    EXPECT_NE(russian, not_found) << key;
    EXPECT_EQ(s_platform::format_conversions(russian.c_str()), expected) << key;
    if (key == russian_only) {
      EXPECT_EQ(english, not_found);
      continue;
    }
    EXPECT_FALSE(english.empty()) << key;
    EXPECT_NE(english, not_found) << key;
    EXPECT_EQ(s_platform::format_conversions(english.c_str()), expected) << key;
    // Filled as the callers fill them, nothing of the format is left but
    // the per cent signs it writes as "%%".
    for (const std::wstring& text : {english, russian}) {
      const std::wstring filled = fill(text.c_str(), expected);
      size_t written = 0;
      for (size_t at = text.find(L"%%"); at != std::wstring::npos; at = text.find(L"%%", at + 2))
        ++written;
      EXPECT_EQ(size_t(std::count(filled.begin(), filled.end(), L'%')), written) << key;
      if (!expected.empty()) {
        EXPECT_NE(filled.find(expected == L"d" ? L"75" : L"ARG"), std::wstring::npos) << key;
      }
    }
  }
}

// The display page shows each day scheme under its key in either pack.
TEST_F(packs, every_scheme_the_display_page_offers_has_a_text) {
  const std::wstring not_found = L"Not finded";
  size_t offered = 0;
  for (const s_colors::s_color_scheme& scheme : s_colors::color_schemes) {
    if (!scheme.language_key)
      continue;
    ++offered;
    for (i_language* language : {m_english, m_russian}) {
      const std::wstring text = language->get_text(scheme.language_key);
      EXPECT_FALSE(text.empty()) << scheme.name;
      EXPECT_NE(text, not_found) << scheme.name;
    }
  }
  EXPECT_EQ(offered, s_colors::day_scheme_count);
}

TEST_F(packs, lookups_are_exact_and_keep_blanks_and_line_feeds) {
  const struct {
    const char* key;
    const wchar_t* english;
    const wchar_t* russian;
  } rows[] = {
      {"loc_gain", L"Gain", L"Усиление"},
      {"version", L"Software version: ", L"Версия программы: "},
      {"es", L"ES ", L"ЭХ "},
      {"loc_btn_tooltip_depth", L"Depth: %s m\n", L"Глуб: %s м\n"},
      {"loc_alarm_depth_more", L"Depth > %d m", L"Глуб > %d м"},
      {"title_big", L"KVR-700F", L"KVR-700F"},
      {"loc_enabled_extension", L"Not finded", L"Окно расширения"},
      {"LOC_GAIN", L"Not finded", L"Not finded"},
      {"loc_gain ", L"Not finded", L"Not finded"},
      {"loc_gai", L"Not finded", L"Not finded"},
      {"", L"Not finded", L"Not finded"},
      {nullptr, L"Not finded", L"Not finded"},
  };
  for (const auto& r : rows) {
    const std::string key = r.key ? r.key : "(null)";
    EXPECT_EQ(std::wstring(m_english->get_text(r.key)), r.english) << key;
    EXPECT_EQ(std::wstring(m_russian->get_text(r.key)), r.russian) << key;
  }
  // The about page's notice: one line in English, two in Russian.
  EXPECT_EQ(std::wstring(m_english->get_text("copyright")).find(L'\n'), std::wstring::npos);
  EXPECT_NE(std::wstring(m_russian->get_text("copyright")).find(L'\n'), std::wstring::npos);
}

TEST_F(packs, russian_texts_are_translated) {
  // Only the product's model and the metre sign read the same in both packs.
  std::vector<std::string> untranslated;
  for (const auto& key : all_keys) {
    const std::wstring russian = m_russian->get_text(key.c_str());
    if (!has_cyrillic(russian) || russian == m_english->get_text(key.c_str()))
      untranslated.push_back(key);
  }
  EXPECT_EQ(untranslated, (std::vector<std::string>{"m", "title_big"}));
}

TEST(packs_titles, each_pack_names_itself) {
  const struct {
    const char* file;
    std::wstring title;
  } rows[] = {
      {"/language/english.lng", L"English"},
      // "Русский", spelled by code point so that a mis-read source shows.
      {"/language/russian.lng", {0x0420, 0x0443, 0x0441, 0x0441, 0x043A, 0x0438, 0x0439}},
  };
  for (const auto& r : rows) {
    s_platform::s_dynlib pack;
    ASSERT_TRUE(pack.open(s_platform::from_utf8(std::string(KVR_BIN_DIR) + r.file)));
    const auto title = pack.function<get_language_title_fn>("get_language_title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(std::wstring(title()), r.title);
    EXPECT_NE(pack.symbol("create_language_object"), nullptr);
    // Only the two entry points leave the module.
    EXPECT_EQ(pack.symbol("_ZN6s_core11s_resources11s_lang_pack8get_textEPKc"), nullptr);
  }
}

TEST_F(packs, cyrillic_survives_the_wide_and_utf16_forms) {
  const std::wstring gain = m_russian->get_text("loc_gain");
  // "Усиление" by code point: the compiler read the UTF-8 source as such.
  EXPECT_EQ(gain, (std::wstring{0x0423, 0x0441, 0x0438, 0x043B, 0x0435, 0x043D, 0x0438, 0x0435}));
  EXPECT_EQ(s_platform::to_utf8(gain), "\xD0\xA3\xD1\x81\xD0\xB8\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5");

  const std::wstring notice = m_russian->get_text("copyright");
  for (const std::wstring& text : {gain, notice}) {
    const std::u16string units = s_platform::to_utf16(text);
    EXPECT_EQ(units.size(), text.size()); // all in the basic plane
    EXPECT_EQ(s_platform::from_utf16(units), text);
    std::vector<uint8_t> bytes;
    s_platform::append_utf16le(bytes, text);
    EXPECT_EQ(s_platform::decode_utf16le(bytes.data(), bytes.size()), text);
    EXPECT_EQ(s_platform::from_utf8(s_platform::to_utf8(text)), text);
  }
}
