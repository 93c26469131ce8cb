// A font description as a theme module might hand it over: parsed, walked,
// and read into a font.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shared/i_font.h"
#include "themes/fonts/font_description.h"
#include "themes/fonts/xml_reader.h"

using namespace s_core::s_resources;

namespace {

// Counts the elements under `element`, reading every attribute a font reads.
// An element may stand at the deepest level allowed, not below it.
size_t walk(const s_xml_element* element, int depth) {
  size_t count = 0;
  for (; element; element = element->next_sibling()) {
    if (depth > xml_max_depth)
      std::abort();
    int code = 0;
    float width = 0;
    element->attribute("code", code);
    element->attribute("w", width);
    (void)element->attribute("r").size();
    count += 1 + walk(element->first_child(), depth + 1);
  }
  return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const int length = int(size > size_t(xml_max_bytes) ? xml_max_bytes + 1 : size);
  s_xml_document document;
  if (!document.parse(text, length, "") && document.first_element())
    std::abort();
  walk(document.first_element(), 1);
  s_core::s_graph::i_font* font = s_core::s_graph::create_font();
  read_font_description(font, text, length);
  font->release();
  return 0;
}
