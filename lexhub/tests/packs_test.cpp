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

// The one key only the Russian pack holds.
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
    {"loc_msg_file_cut", L"sss"},
    {"loc_msg_mark_not_kept", L"s"},
    {"loc_msg_marks_lost", L"sd"},
    {"loc_msg_marks_unread", L"s"},
    {"loc_msg_disk_full", L"s"},
    {"loc_msg_record_failed", L"s"},
    // what the display says of devices start-up left out: the module or
    // id, and the devices or the module
    {"loc_msg_module_missing", L"ss"},
    {"loc_msg_device_id_twice", L"ss"},
    // links left out: the module and the devices; a number refused: the
    // device and the number as the file has it
    {"loc_msg_link_module_missing", L"ss"},
    {"loc_msg_number_refused", L"ss"},
    {"loc_msg_link_refused", L"sss"},
    // a link left out for another at the same address: its devices, the
    // other's devices, the address and port, its own id
    {"loc_msg_link_doubled", L"ssss"},
    // a transceiver refused: the device, the address and what it answered
    // (the answered and the configured serial number, or type)
    {"loc_msg_transceiver_refused", L"sss"},
    {"loc_transceiver_serial_differs", L"ss"},
    {"loc_transceiver_type_differs", L"ss"},
    {"loc_reason_code", L"s"},
    // what a station that could serve says while it waits for another
    // station's sharing server: its address
    {"loc_msg_sharing_awaited", L"s"},
    {"loc_msg_sharing_other_server", L"s"},
    {"loc_msg_sharing_other_server_no_own", L"s"},
    {"loc_sharing_served_title", L"s"},
    {"loc_sharing_no_lines", L"s"},
    // a client's new server, and the one it had
    {"loc_msg_sharing_server_changed", L"ss"},
    // a client's server, and the transceivers it shares that the client lacks
    {"loc_msg_sharing_unshown", L"ss"},
    // the record chooser's size from a gigabyte on
    {"loc_size_gb", L"s"},
    // a number refused: the two ends of its range
    {"loc_enter_number_range", L"ss"},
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
  if (conversions == L"sss")
    return s_platform::format_wide(256, format, L"ARG", L"ARG", L"ARG");
  if (conversions == L"ssss")
    return s_platform::format_wide(256, format, L"ARG", L"ARG", L"ARG", L"ARG");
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

namespace {

// The keys of `from` that `in` lacks, joined for a message that names them.
std::string keys_missing(const std::vector<std::string>& from, const std::vector<std::string>& in) {
  std::string out;
  for (const std::string& key : from)
    if (std::find(in.begin(), in.end(), key) == in.end())
      out += (out.empty() ? "" : " ") + key;
  return out;
}

// Where two lists of the same keys first part, or "" when they do not.
std::string first_out_of_order(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const auto [at_a, at_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (at_a == a.end() && at_b == b.end())
    return "";
  return "at " + std::to_string(at_a - a.begin()) + ": " + (at_a == a.end() ? "(end)" : *at_a) + " against " +
         (at_b == b.end() ? "(end)" : *at_b);
}

} // namespace

// Each pack holds every key once, both the same keys in the same order but
// the Russian-only one. A failure names the keys.
TEST(packs_tables, both_packs_hold_every_key_once_in_the_same_order) {
  const std::vector<std::string> russian = keys_of(russian_rows());
  const std::vector<std::string> english = keys_of(english_rows());
  std::vector<std::string> english_expected = russian;
  std::erase(english_expected, std::string(russian_only));
  EXPECT_EQ(english_expected.size() + 1, russian.size()) << russian_only << " is in the Russian pack";
  EXPECT_EQ(keys_missing(english_expected, english), "") << "keys only the Russian pack holds";
  EXPECT_EQ(keys_missing(english, russian), "") << "keys only the English pack holds";
  EXPECT_EQ(first_out_of_order(english, english_expected), "") << "the packs' order parts";
  std::vector<std::string> sorted = russian;
  std::sort(sorted.begin(), sorted.end());
  const auto twice = std::adjacent_find(sorted.begin(), sorted.end());
  EXPECT_EQ(twice == sorted.end() ? "" : *twice, "") << "a key twice in the Russian pack";
  sorted = english;
  std::sort(sorted.begin(), sorted.end());
  const auto twice_english = std::adjacent_find(sorted.begin(), sorted.end());
  EXPECT_EQ(twice_english == sorted.end() ? "" : *twice_english, "") << "a key twice in the English pack";
  for (const std::string& key : russian)
    EXPECT_FALSE(key.empty());
  for (const auto& [key, conversions] : placeholders)
    EXPECT_NE(std::find(russian.begin(), russian.end(), key), russian.end()) << key << " is in no pack";
}

TEST_F(packs, every_key_has_a_text_and_its_callers_placeholders) {
  const std::wstring not_found = L"Not finded";
  for (const auto& key : keys_of(russian_rows())) {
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
  for (const auto& key : keys_of(russian_rows())) {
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
