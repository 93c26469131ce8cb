// Profiles as an officer leaves them after editing the file by hand or after
// a copy cut short: generated blobs with every field over and beyond what its
// page can set, texts of every length, cut at any byte. The expectation is
// worked out from the format's tables and the pages' ranges written down
// here, not from the reader.
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"
#include "viewshell/core/profile_blob.h"

using namespace s_core;

namespace {

using bytes = std::vector<uint8_t>;

// One field of the blob: its width (1, 2 or 4 bytes, or a text), whether it
// is signed or a flag, its default and, when a page sets it, what the page
// can set.
struct s_field {
  // number fields are read by width, flag is one byte, wide_text is UTF-16 units and narrow_text
  // is single bytes. Both text kinds carry a 4-byte length prefix and a terminating zero unit.
  enum e_kind { number, flag, wide_text, narrow_text };
  const char* name;
  e_kind kind = number;
  // Texts keep width 0 because their size comes from the prefix.
  int width = 0;
  bool is_signed = false;
  int64_t fallback = 0;
  std::vector<int64_t> only;  // the values a page offers, or
  // The defaults low 0 and high -1 mean there is no range.
  int64_t low = 0, high = -1; // a closed range; none when high < low
  std::u16string text;        // a text's default

  // A field that is not ranged keeps whatever value is read (see kept).
  bool ranged() const { return !only.empty() || high >= low; }
  // A list wins over a range. For example, the scale step list {1, 3, 6} does not hold 2.
  bool holds(int64_t v) const {
    if (!only.empty())
      return std::find(only.begin(), only.end(), v) != only.end();
    return v >= low && v <= high;
  }
};

// No list and no range, so every value the width can hold is kept as read.
s_field any(const char* name, int width, bool is_signed, int64_t fallback = 0) {
  return {name, s_field::number, width, is_signed, fallback, {}, 0, -1, {}};
}
s_field span(const char* name, int width, bool is_signed, int64_t fallback, int64_t low, int64_t high) {
  return {name, s_field::number, width, is_signed, fallback, {}, low, high, {}};
}
// List fields are always unsigned.
s_field one_of(const char* name, int width, int64_t fallback, std::vector<int64_t> only) {
  return {name, s_field::number, width, false, fallback, std::move(only), 0, -1, {}};
}
s_field flag(const char* name, int64_t fallback) {
  return {name, s_field::flag, 1, false, fallback, {}, 0, -1, {}};
}
// Width 0 because the byte length comes from the text's prefix.
s_field wide(const char* name, std::u16string fallback) {
  return {name, s_field::wide_text, 0, false, 0, {}, 0, -1, std::move(fallback)};
}

// The depth alarm limits of a trawl, which the page keeps apart.
constexpr const char* trawl_up = "trawl depth alarm up";
// expected_after_load compares these pointers, not the text. The two trawl limits must therefore
// be built from these constants, and down must follow up directly.
constexpr const char* trawl_down = "trawl depth alarm down";

// A sounder channel's record, as the format's table lists it, with the ranges
// of the display, transceiver, alarm and bottom-search pages.
void add_channel(std::vector<s_field>& f) {
  // The order of the pushes is the byte order of the record: each field starts where the widths
  // and texts before it end.
  f.push_back(span("main view mode", 4, true, 0, 0, 3));
  f.push_back(span("extended view mode", 4, true, 0, 0, 1));
  f.push_back(span("extended view", 4, true, 0, 0, 2));
  f.push_back(span("ping filter", 4, true, 0, 0, 3));
  f.push_back(span("FM", 4, true, 0, 0, 1));
  f.push_back(span("power", 4, true, 0, 0, 2));
  f.push_back(span("TVG", 4, true, 0, 0, 3));
  f.push_back(span("+12 dB", 4, true, 0, 0, 1));
  f.push_back(span("depth alarm", 4, true, 10, 0, 1995));
  f.push_back(span("danger depth alarm", 4, true, 10, 0, 1995));
  f.push_back(any("filter level", 2, true));
  f.push_back(any("extended filter level", 2, true));
  f.push_back(one_of("scale step", 1, 1, {1, 3, 6}));
  f.push_back(span("palette shift", 1, true, 0, -30, 30));
  f.push_back(any("shift byte", 1, false));
  f.push_back(any("extended shift byte", 1, false));
  f.push_back(span("extended palette shift", 1, true, 0, -30, 30));
  f.push_back(any("shift", 2, false));
  f.push_back(any("extended shift", 2, false));
  f.push_back(any("reserved", 2, false));
  f.push_back(span("gain", 1, false, 6, 0, 15));
  f.push_back(any("reserved", 1, false));
  f.push_back(flag("gain auto", 0));
  f.push_back(span("bottom search type", 4, true, 0, 0, 1));
  f.push_back(span("bottom search level", 1, true, -12, -60, 0));
  f.push_back(flag("bottom search on", 1));
  f.push_back(span("depth output channel", 1, false, 0, 0, 1));
  f.push_back(wide("alarm file more", u"alarm1.wav"));
  f.push_back(wide("alarm file less", u"alarm2.wav"));
  f.push_back(wide("alarm file danger", u"danger.wav"));
}

void add_trawl(std::vector<s_field>& f) {
  f.push_back(span("trawl main view mode", 4, true, 0, 0, 3));
  f.push_back(any("trawl main view mode copy", 4, true));
  f.push_back(span("trawl extended view mode", 4, true, 0, 0, 1));
  f.push_back(span("trawl layout", 4, true, 0, 0, 6));
  f.push_back(span("trawl ping filter", 4, true, 0, 0, 3));
  f.push_back(span("trawl TVG up", 4, true, 0, 0, 2));
  f.push_back(span("trawl TVG down", 4, true, 0, 0, 2));
  f.push_back(span("trawl gain up", 4, true, 0, 0, 2));
  f.push_back(span("trawl gain down", 4, true, 0, 0, 2));
  f.push_back(span("trawl +12 dB", 4, true, 0, 0, 1));
  // The up and down limits are adjacent, which the pair rule in expected_after_load relies on.
  f.push_back(span(trawl_up, 4, true, 10, 0, 1995));
  f.push_back(span(trawl_down, 4, true, 20, 0, 1995));
  f.push_back(any("trawl reserved", 4, true, 1));
  f.push_back(span("trawl mode", 4, true, 1, 0, 2));
  f.push_back(any("trawl filter level", 2, true));
  f.push_back(any("trawl extended filter level", 2, true));
  f.push_back(one_of("trawl scale step", 1, 1, {1, 3, 6}));
  f.push_back(span("trawl palette shift", 1, true, 0, -30, 30));
  f.push_back(any("trawl shift byte up", 1, false));
  f.push_back(any("trawl shift byte down", 1, false));
  f.push_back(any("trawl extended shift byte", 1, false));
  f.push_back(span("trawl extended palette shift", 1, true, 0, -30, 30));
  f.push_back(any("trawl shift up", 2, false));
  f.push_back(any("trawl shift down", 2, false));
  f.push_back(any("trawl extended shift", 2, false));
  f.push_back(any("trawl reserved", 2, false));
  f.push_back(span("trawl gain", 1, false, 6, 0, 15));
  f.push_back(any("trawl reserved", 1, false));
  f.push_back(flag("trawl gain auto", 0));
  f.push_back(span("trawl bottom search type", 4, true, 0, 0, 1));
  f.push_back(span("trawl bottom search level", 1, true, -12, -60, 0));
  f.push_back(flag("trawl bottom search on", 1));
  f.push_back(span("trawl depth output channel", 1, false, 0, 0, 1));
  f.push_back(any("trawl reserved", 1, false));
  for (const char* sensor : {"catch sensor 1", "catch sensor 2", "catch sensor 3", "catch sensor 4"})
    f.push_back(flag(sensor, 0));
  f.push_back(wide("alarm file trawl up", u"alarm1.wav"));
  f.push_back(wide("alarm file trawl down", u"alarm2.wav"));
  f.push_back(wide("alarm file catch 1", u"catch1.wav"));
  f.push_back(wide("alarm file catch 2", u"catch2.wav"));
  f.push_back(wide("alarm file cable", u"cable.wav"));
}

// Built once on first use. The order is four sounders of HF, LF and trawl, then the global fields,
// the view and record/play.
const std::vector<s_field>& layout() {
  static const std::vector<s_field> fields = [] {
    std::vector<s_field> f;
    for (int s = 0; s < 4; ++s) {
      add_channel(f);
      add_channel(f);
      add_trawl(f);
    }
    // The global fields follow the last sounder's trawl.
    f.push_back(span("ping period delta", 4, true, 500, 0, 900));
    f.push_back(span("range ping period", 4, true, 100, 0, 0x7FFF));
    f.push_back(span("sound velocity", 2, true, 1500, 1400, 1550));
    f.push_back(span("external synchronisation", 1, false, 0, 0, 1));
    for (int i = 0; i < 4; ++i)
      f.push_back(flag("navigation block", 1));
    for (int i = 0; i < 10; ++i)
      f.push_back(flag("data block", 0));
    for (const char* side : {"window left", "window top", "window right", "window bottom"})
      f.push_back(any(side, 4, true));
    f.push_back(span("control-strip side", 1, false, 1, 0, 1));
    f.push_back(any("active tab", 1, false));
    f.push_back(span("theme variant", 1, false, 0, 0, 3));
    f.push_back(any("view reserved", 1, false));
    f.push_back(one_of("scroll speed", 1, 1, {1, 2, 4, 8, 16}));
    f.push_back(one_of("grid line count", 1, 5, {5, 10, 15}));
    f.push_back(flag("extension panel", 1));
    f.push_back(flag("A-scope", 1));
    f.push_back(flag("sound alarms", 0));
    // The palette is single-byte text, but its default is kept as UTF-16 like the other texts.
    f.push_back({"palette", s_field::narrow_text, 0, false, 0, {}, 0, -1, u"white_theme"});
    // The record/play fields close the blob.
    f.push_back(span("player speed", 4, true, 50, 20, 500));
    f.push_back(span("record file size", 4, true, 5, 5, 100));
    f.push_back(span("record type", 1, false, 0, 0, 2));
    f.push_back(span("navigation recording", 1, false, 0, 0, 2));
    return f;
  }();
  return fields;
}

// What one field holds: a number, or a text's characters.
struct s_value {
  int64_t number = 0;
  std::u16string text;
  // Compares both members. A number field's text stays empty and a text's number stays 0.
  bool operator==(const s_value&) const = default;
};

// Reports only the text's length, since texts may hold any unit.
std::string shown(const s_value& v, const s_field& f) {
  if (f.kind == s_field::wide_text || f.kind == s_field::narrow_text)
    return "text of " + std::to_string(v.text.size()) + " characters";
  return std::to_string(v.number);
}

// Copies width bytes into the low end of a zeroed 32-bit value.
int64_t read_number(const uint8_t* at, const s_field& f) {
  uint32_t raw = 0;
  std::memcpy(&raw, at, size_t(f.width));
  if (!f.is_signed)
    return raw;
  // Sign extension moves the field's top bit to bit 31 and shifts it back arithmetically. For
  // example, width 1 and byte 0xE2 becomes 0xE2000000, which shifts back to -30.
  const int shift = 32 - 8 * f.width;
  return int64_t(int32_t(raw << shift) >> shift);
}

// Writes the low byte first. A negative value goes through two's complement, for example -30 at
// width 1 gives 0xE2. Bits beyond the width are dropped.
void put_number(bytes& out, int64_t v, int width) {
  for (int i = 0; i < width; ++i)
    out.push_back(uint8_t(uint64_t(v) >> (8 * i)));
}

// The prefix counts bytes, not characters: wide "ab" gives 4. The terminating zero unit is not
// counted, so empty text writes a 0 prefix and one zero unit.
void put_text(bytes& out, const std::u16string& text, bool is_wide) {
  put_number(out, int64_t(is_wide ? 2 * text.size() : text.size()), 4);
  for (char16_t c : text)
    put_number(out, c, is_wide ? 2 : 1);
  put_number(out, 0, is_wide ? 2 : 1);
}

// The fields of a well-formed blob, and where each ends.
struct s_parsed {
  std::vector<s_value> values;
  std::vector<size_t> ends;
};

// Starts past the 4-byte header that build writes. There are no bounds checks, so only blobs built
// here or written by the program may be parsed.
s_parsed parse(const bytes& blob) {
  s_parsed p;
  size_t at = 4;
  for (const s_field& f : layout()) {
    s_value v;
    if (f.kind == s_field::wide_text || f.kind == s_field::narrow_text) {
      uint32_t n = 0;
      std::memcpy(&n, blob.data() + at, 4);
      at += 4;
      const int unit = f.kind == s_field::wide_text ? 2 : 1;
      // Takes n / unit units; an odd byte count in a wide text drops the last byte.
      for (uint32_t i = 0; i + unit <= n; i += unit)
        v.text.push_back(char16_t(unit == 2 ? blob[at + i] | blob[at + i + 1] << 8 : blob[at + i]));
      // Skips the text's bytes and then its terminator.
      at += n + unit;
    } else {
      v.number = read_number(blob.data() + at, f);
      at += size_t(f.width);
    }
    p.values.push_back(v);
    // The offset just after each field, used by the property to count the fields a cut leaves
    // whole.
    p.ends.push_back(at);
  }
  return p;
}

// Writes the four header bytes that parse skips, then each value by its field at the same index,
// so values must not outnumber layout().
bytes build(const std::vector<s_value>& values) {
  bytes out{4, 'S', 'D', 'P'};
  for (size_t i = 0; i < values.size(); ++i) {
    const s_field& f = layout()[i];
    if (f.kind == s_field::wide_text || f.kind == s_field::narrow_text)
      put_text(out, values[i].text, f.kind == s_field::wide_text);
    else
      put_number(out, values[i].number, f.width);
  }
  return out;
}

s_value fallback(const s_field& f) {
  return {f.fallback, f.text};
}

// What the program holds of a field it read: a flag is 0 or 1, a value a
// page cannot set is its default.
s_value kept(const s_field& f, const s_value& read) {
  // Any nonzero byte loads as 1; for example, a flag byte of 2 loads as 1.
  if (f.kind == s_field::flag)
    return {read.number != 0, {}};
  // A value the page cannot set falls back. For example, gain 16 is outside 0..15 and becomes 6.
  if (f.ranged() && !f.holds(read.number))
    return fallback(f);
  // Unranged numbers and texts are kept exactly as read.
  return read;
}

// The values a profile holds after loading `read` (the fields the blob held
// whole; the rest keep their defaults).
std::vector<s_value> expected_after_load(const std::vector<s_value>& read, size_t whole) {
  const auto& fields = layout();
  std::vector<s_value> out;
  for (size_t i = 0; i < fields.size(); ++i)
    out.push_back(i < whole ? kept(fields[i], read[i]) : fallback(fields[i]));
  // The upper limit of a trawl stays above its lower one.
  for (size_t i = 0; i + 1 < fields.size(); ++i)
    if (fields[i].name == trawl_up && out[i].number >= out[i + 1].number) {
      out[i] = fallback(fields[i]);
      out[i + 1] = fallback(fields[i + 1]);
    }
  return out;
}

// Any characters but NUL: UTF-16 units short of the surrogates, or bytes.
rc::Gen<std::u16string> gen_text(bool is_wide) {
  // Draws units from 1 to 0xD7FF for wide text or 1 to 0xFF for narrow text. Zero is left out
  // because it ends a text; surrogates are left out so each unit stands alone. Empty texts are
  // possible.
  return rc::gen::map(
      rc::gen::container<std::vector<int>>(rc::gen::inRange(1, is_wide ? 0xD800 : 0x100)),
      [](const std::vector<int>& units) { return std::u16string(units.begin(), units.end()); });
}

// A value near what the page offers, or anything the field's width holds.
rc::Gen<int64_t> gen_number(const s_field& f) {
  // rapidcheck's inRange excludes its upper bound. A signed byte therefore draws from -128 to 127,
  // and an unsigned 16-bit field from 0 to 65535.
  const int64_t top = f.is_signed ? (int64_t(1) << (8 * f.width - 1)) : (int64_t(1) << (8 * f.width));
  const int64_t bottom = f.is_signed ? -top : 0;
  const auto anything = rc::gen::inRange<int64_t>(bottom, top);
  if (!f.ranged())
    return f.kind == s_field::flag ? rc::gen::inRange<int64_t>(0, 3) : anything;
  // A list's first and last entries bound it, which assumes the list is ascending.
  const int64_t low = f.only.empty() ? f.low : f.only.front(), high = f.only.empty() ? f.high : f.only.back();
  // Draws from two below to two above the page's bounds, clipped to the width. For example, gain
  // 0..15 unsigned draws from 0 to 17.
  const auto near = rc::gen::inRange<int64_t>(std::max(bottom, low - 2), std::min(top, high + 3));
  // Values near the page's edges are drawn three times as often as any other value.
  return rc::gen::weightedOneOf<int64_t>({{3, near}, {1, anything}});
}

rc::Gen<std::vector<s_value>> gen_values() {
  // Draws one value per layout field in order, the default once in four times.
  return rc::gen::exec([] {
    std::vector<s_value> values;
    for (const s_field& f : layout()) {
      s_value v;
      if (f.kind == s_field::wide_text || f.kind == s_field::narrow_text)
        v.text = *rc::gen::weightedOneOf<std::u16string>(
            {{1, rc::gen::just(f.text)}, {3, gen_text(f.kind == s_field::wide_text)}});
      else
        v.number = *rc::gen::weightedOneOf<int64_t>({{1, rc::gen::just(f.fallback)}, {3, gen_number(f)}});
      // Logs only the fields moved off their default, so a shrunk failure shows just the edits
      // that matter.
      if (!(v == fallback(f)))
        RC_LOG() << "the officer sets " << f.name << " (field " << values.size() << ") to " << shown(v, f)
                 << "\n";
      values.push_back(v);
    }
    return values;
  });
}

bytes golden_defaults() {
  std::ifstream in(KVR_SOURCE_DIR "/viewshell/tests/data/profile_defaults.bin", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// The layout written down here is the format's: the defaults give the golden
// bytes.
TEST(profile_property, the_field_table_gives_the_golden_defaults) {
  std::vector<s_value> defaults;
  for (const s_field& f : layout())
    defaults.push_back(fallback(f));
  EXPECT_EQ(build(defaults), golden_defaults());
}

RC_GTEST_PROP(profile_property, a_hand_edited_or_cut_profile_loads_only_what_its_pages_can_set, ()) {
  const std::vector<s_value> edited = *gen_values();
  const bytes blob = build(edited);
  // The whole blob one time in four; otherwise any length from 4 up to the full size. The cut
  // never reaches into the header.
  const size_t cut = *rc::gen::weightedOneOf<size_t>(
      {{1, rc::gen::just(blob.size())}, {3, rc::gen::inRange<size_t>(4, blob.size() + 1)}});
  RC_LOG() << "the file is " << blob.size() << " bytes; the copy keeps " << cut << "\n";

  const s_parsed written = parse(blob);
  size_t whole = 0;
  // Counts the leading fields that end within the cut.
  while (whole < written.ends.size() && written.ends[whole] <= cut)
    ++whole;
  RC_LOG() << "the copy holds " << whole << " of " << layout().size()
           << " fields whole; the program loads it\n";

  s_profile_settings loaded;
  {
    // Loading a hand-edited blob may warn about values it replaces; this capture takes those
    // warnings out of the way.
    s_test::s_log_capture log;
    // Loading must succeed even when the blob is cut.
    RC_ASSERT(read_profile_blob(blob.data(), cut, loaded));
  }
  // The loaded record is checked through what it writes, parsed back in layout order.
  const bytes saved = write_profile_blob(loaded);
  const s_parsed back = parse(saved);
  const std::vector<s_value> expected = expected_after_load(written.values, whole);
  for (size_t i = 0; i < expected.size(); ++i) {
    const s_field& f = layout()[i];
    // Names the first differing field by index and name.
    if (!(back.values[i] == expected[i]))
      RC_FAIL(std::string("field ") + std::to_string(i) + " (" + f.name + ") loads as " +
              shown(back.values[i], f) + ", expected " + shown(expected[i], f));
  }

  // What was saved loads as it is, with nothing to warn about.
  RC_LOG() << "the program saves it and loads it again\n";
  // A fresh capture, so only warnings from the reload are counted.
  s_test::s_log_capture log;
  s_profile_settings again;
  RC_ASSERT(read_profile_blob(saved.data(), saved.size(), again));
  // A saved profile reloads and saves to the same bytes.
  RC_ASSERT(write_profile_blob(again) == saved);
  RC_ASSERT(log.count("WARNING") == 0u);
}
