// The font descriptions' XML reader: structure, attributes, text, the
// encodings and the bounds of a document.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "themes/fonts/code_page.h"
#include "themes/fonts/xml_reader.h"

using namespace s_core::s_resources;

namespace {

// Passes the string's own length; an empty encoding means the caller names none.
bool parse(s_xml_document& document, const std::string& text, const std::string& encoding = "") {
  return document.parse(text.data(), int(text.size()), encoding);
}

// Names of an element's children in order, through the sibling links.
std::vector<std::string> child_names(const s_xml_element* element) {
  // Walks first_child, then next_sibling, so it also checks the sibling links.
  std::vector<std::string> out;
  for (const s_xml_element* c = element->first_child(); c; c = c->next_sibling())
    out.push_back(c->name());
  return out;
}

} // namespace

TEST(themes_xml, reads_elements_attributes_and_text_and_skips_the_rest) {
  s_xml_document document;
  // The input has junk before the declaration, a comment holding tags, a stray closing tag, a
  // repeated attribute, spaces around '=', a processing instruction and a mismatched closing tag.
  ASSERT_TRUE(parse(document,
                    "leading junk <?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                    "<!-- a comment with <tags> --></stray><root a=\"1\" b='two' a=\"3\" spaced = \"4\">\n"
                    "  t e\txt\r\n"
                    "  <one x=\"1/2\">in one<inner/></one>dropped text\n"
                    "  <?pi inside?><!-- c --><two\ty='>'/>\n"
                    "  <three></other>\n"
                    "</root><second/>"));
  const s_xml_element* root = document.first_element();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "root");
  // The whitespace inside "t e\txt" is dropped, and text after a child element is not kept.
  EXPECT_EQ(root->text(), "text");
  EXPECT_EQ(root->attribute("a"), "3"); // a repeated name keeps its last value
  EXPECT_EQ(root->attribute("b"), "two");
  EXPECT_EQ(root->attribute("spaced"), "4");
  EXPECT_EQ(root->attribute("missing"), "");
  EXPECT_EQ(child_names(root), (std::vector<std::string>{"one", "two", "three"}));

  const s_xml_element* one = root->first_child();
  // The value "1/2" holds a '/'.
  EXPECT_EQ(one->attribute("x"), "1/2"); // a '/' in a value does not close the element
  // "in one" also loses its space.
  EXPECT_EQ(one->text(), "inone");
  EXPECT_EQ(child_names(one), std::vector<std::string>{"inner"});
  const s_xml_element* two = one->next_sibling();
  // A '>' inside quotes does not end the tag.
  EXPECT_EQ(two->attribute("y"), ">");
  EXPECT_EQ(two->first_child(), nullptr);
  EXPECT_EQ(two->next_sibling()->first_child(), nullptr); // closed by a tag of another name

  // Elements after the root's end become its siblings.
  ASSERT_NE(root->next_sibling(), nullptr);
  EXPECT_EQ(root->next_sibling()->name(), "second");
  EXPECT_EQ(root->next_sibling()->next_sibling(), nullptr);
}

TEST(themes_xml, an_attribute_cut_short_ends_the_document_where_it_stands) {
  // An attribute with no '=' and a value with no closing quote.
  for (const std::string& cut : {std::string("<b y></b>"), std::string("<b y=\"1></b>")}) {
    s_xml_document document;
    // Parsing still succeeds: b is kept as a child, but nothing after the cut is read, neither
    // </a> nor <c/>.
    ASSERT_TRUE(parse(document, "<a x=\"1\"><first/>" + cut + "</a><c/>")) << cut;
    const s_xml_element* a = document.first_element();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->attribute("x"), "1");
    EXPECT_EQ(child_names(a), (std::vector<std::string>{"first", "b"})) << cut;
    EXPECT_EQ(a->next_sibling(), nullptr) << cut;
  }
}

TEST(themes_xml, numbers_read_as_atoi_and_atof_and_missing_ones_stay_untouched) {
  s_xml_document document;
  ASSERT_TRUE(parse(
      document, "<n a=\"12\" b=\" -7px\" c=\"abc\" d=\"99999999999\" e=\"2.5\" f=\"1e2\" g=\"-0.25,\"/>"));
  const s_xml_element* n = document.first_element();
  struct s_case {
    const char* name;
    int i;
    float f;
  };
  // A value with no number gives 0 and still answers true; "99999999999" gives INT_MAX as an int;
  // "1e2" gives 1 and 100; a trailing comma is ignored.
  for (const s_case& c :
       {s_case{"a", 12, 12}, s_case{"b", -7, -7}, s_case{"c", 0, 0}, s_case{"d", INT_MAX, 99999999999.f},
        s_case{"e", 2, 2.5f}, s_case{"f", 1, 100}, s_case{"g", 0, -0.25f}}) {
    // Preset to 555 so a value left untouched can be told apart.
    int i = 555;
    float f = 555;
    EXPECT_TRUE(n->attribute(c.name, i));
    EXPECT_TRUE(n->attribute(c.name, f));
    EXPECT_EQ(i, c.i) << c.name;
    EXPECT_FLOAT_EQ(f, c.f) << c.name;
  }
  int i = 555;
  float f = 555;
  // A missing attribute answers false and writes neither output.
  EXPECT_FALSE(n->attribute("none", i));
  EXPECT_FALSE(n->attribute("none", f));
  EXPECT_EQ(i, 555);
  EXPECT_EQ(f, 555);
}

TEST(themes_xml, the_encoding_comes_from_the_caller_the_declaration_or_windows_1251) {
  struct s_case {
    const char* what;
    std::string encoding; // the caller's
    std::string text;
    int code_page;
    std::string value; // of the attribute v, in UTF-8
  };
  // With no declaration the page is 1251; an unknown name gives 65001; the declared name is
  // matched in either case; the caller's encoding outranks the declaration; a bad UTF-8 byte
  // becomes U+FFFD.
  const s_case cases[] = {
      {"no declaration", "", "<a v=\"\xC0\xE1\"/>", 1251, "\xD0\x90\xD0\xB1"},
      {"utf-8", "", "<?xml encoding=\"utf-8\"?><a v=\"\xD0\x90\"/>", 65001, "\xD0\x90"},
      {"upper case", "", "<?xml encoding=\"UTF-8\"?><a v=\"\xD0\x90\"/>", 65001, "\xD0\x90"},
      {"not known", "", "<?xml encoding=\"koi8-r\"?><a v=\"\xD0\x90\"/>", 65001, "\xD0\x90"},
      {"windows-1252", "", "<?xml encoding=\"windows-1252\"?><a v=\"\xE9\"/>", 1252, "\xC3\xA9"},
      {"shift_jis", "", "<?xml encoding=\"Shift_JIS\"?><a v=\"\x82\xA0\"/>", 932, "\xE3\x81\x82"},
      {"the caller's first", "Windows-1251", "<?xml encoding=\"utf-8\"?><a v=\"\xC0\"/>", 1251, "\xD0\x90"},
      {"invalid utf-8", "", "<?xml encoding=\"utf-8\"?><a v=\"x\xFFy\"/>", 65001, "x\xEF\xBF\xBDy"},
  };
  for (const s_case& c : cases) {
    s_xml_document document;
    ASSERT_TRUE(parse(document, c.text, c.encoding)) << c.what;
    EXPECT_EQ(document.code_page(), c.code_page) << c.what;
    ASSERT_NE(document.first_element(), nullptr) << c.what;
    EXPECT_EQ(document.first_element()->attribute("v"), c.value) << c.what;
  }
}

// Each document here is read whole or refused whole.
TEST(themes_xml, documents_past_the_bounds_or_without_characters_are_refused_whole) {
  // Opens depth elements and closes none.
  const auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i)
      text += "<e>";
    return text;
  };
  std::string long_text = "<a>" + std::string(10 << 20, 'x') + "</a>";
  struct s_case {
    const char* what;
    std::string text;
    bool read;
  };
  // The limits are inclusive: "<a>" plus xml_max_bytes - 3 bytes is exactly xml_max_bytes long and
  // is read, one byte more is not; nesting xml_max_depth deep is read, one deeper is not.
  const s_case cases[] = {
      {"64 deep", nested(xml_max_depth), true},
      {"65 deep", nested(xml_max_depth + 1), false},
      {"10,000 deep", nested(10000), false},
      {"1 MiB", "<a>" + std::string(size_t(xml_max_bytes) - 3, 'x'), true},
      {"a byte more", "<a>" + std::string(size_t(xml_max_bytes) - 2, 'x'), false},
      {"10 MB", long_text, false},
      {"empty", "", false},
  };
  for (const s_case& c : cases) {
    s_xml_document document;
    EXPECT_EQ(parse(document, c.text), c.read) << c.what;
    // A refused document keeps no element, not even a partial tree.
    EXPECT_EQ(document.first_element() != nullptr, c.read) << c.what;
  }
  s_xml_document document;
  // Null text or a negative length is refused.
  EXPECT_FALSE(document.parse(nullptr, 10, ""));
  EXPECT_FALSE(document.parse("<a/>", -1, ""));
}

TEST(themes_xml, code_pages_convert_to_utf8_with_replacements_and_need_characters) {
  std::string out;
  EXPECT_EQ(code_page_of("windows-1251"), 1251);
  // code_page_of matches only lower case, yet parse took the caller's "Windows-1251".
  EXPECT_EQ(code_page_of("Windows-1251"), 0); // callers give lower case
  EXPECT_EQ(code_page_of("iso-2022-kr"), 50225);
  EXPECT_TRUE(to_narrow_text(65000, "+BBA-", 5, out)); // UTF-7
  EXPECT_EQ(out, "\xD0\x90");
  // A sequence cut off at the end becomes U+FFFD and still counts as converted.
  EXPECT_TRUE(to_narrow_text(65001, "\xD0", 1, out)); // cut off at the end
  EXPECT_EQ(out, "\xEF\xBF\xBD");
  // Empty input yields no characters and answers false.
  EXPECT_FALSE(to_narrow_text(65001, "", 0, out));
  // A shift sequence alone yields no characters, so the answer is false.
  EXPECT_FALSE(to_narrow_text(50225, "\x1B$)C", 4, out)); // a shift sequence alone
  // Code page 866 answers false here, even for one plain byte.
  EXPECT_FALSE(to_narrow_text(866, "a", 1, out));
}
