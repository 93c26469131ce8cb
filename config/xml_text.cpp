/*
 * Converts text between the library's UTF-16 units and wide strings, and keeps the library
 * initialised while an s_xml_library object lives.
 */
#include "config/xml_text.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

#include "platform/utf16.h"

namespace s_core::s_xml {

s_xml_text::s_xml_text(const std::wstring& text) : m_units(s_platform::to_utf16(text)) {}

std::wstring from_xml(const XMLCh* text) {
  // A null pointer gives an empty string.
  if (!text)
    return {};
  return s_platform::from_utf16(reinterpret_cast<const char16_t*>(text), xercesc::XMLString::stringLen(text));
}

s_xml_library::s_xml_library() {
  try {
    xercesc::XMLPlatformUtils::Initialize();
    m_ok = true;
  } catch (const xercesc::XMLException& e) {
    m_error = from_xml(e.getMessage());
  }
}

s_xml_library::~s_xml_library() {
  // Terminate runs only after a successful Initialize.
  if (m_ok)
    xercesc::XMLPlatformUtils::Terminate();
}

} // namespace s_core::s_xml
