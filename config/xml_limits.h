#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Bounds a document's shape before the XML library sees it. The library's
// time and memory grow with nesting, attributes and elements, and a file from
// outside must not be able to make it spend seconds or gigabytes: a short scan
// of the raw bytes counts them and refuses what no configuration needs.
namespace s_core::s_xml {

struct s_markup_limits {
  unsigned max_depth = 100;      // elements open at once
  unsigned max_attributes = 128; // on one element
  unsigned max_elements = 10000; // in the whole document
  unsigned max_total_attributes = 40000;
};

// Whether the markup of `bytes` stays within `limits`; false with `reason` set
// otherwise. Also refused: a document type declaration (the reader takes none,
// and its internal subset could declare entities) and encodings whose markup
// bytes differ from ASCII (UCS-4, EBCDIC), which would hide the markup from
// this scan. UTF-8, single-byte ASCII supersets and UTF-16 are scanned.
// Malformed markup is left for the XML library to report.
bool check_markup(const uint8_t* bytes, size_t size, const s_markup_limits& limits, std::wstring& reason);

} // namespace s_core::s_xml
