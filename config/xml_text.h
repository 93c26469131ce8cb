#pragma once
#include <xercesc/util/XercesDefs.hpp>

#include <string>

#include "shared/export.h"

// Text between the XML library (UTF-16 XMLCh) and the program (std::wstring).
namespace s_core::s_xml {

static_assert(sizeof(XMLCh) == 2, "the XML library must use UTF-16 units");

// A wide text in the XML library's form, alive as long as the object.
class s_xml_text {
public:
  explicit s_xml_text(const std::wstring& text);
  const XMLCh* c_str() const { return reinterpret_cast<const XMLCh*>(m_units.c_str()); }

private:
  std::u16string m_units;
};

std::wstring from_xml(const XMLCh* text);

// The XML library is initialised for the life of one load or save; the
// library counts nested initialisations.
class KVR_EXPORT s_xml_library {
public:
  s_xml_library();
  ~s_xml_library();
  s_xml_library(const s_xml_library&) = delete;
  s_xml_library& operator=(const s_xml_library&) = delete;

  bool ok() const { return m_ok; }
  const std::wstring& error() const { return m_error; }

private:
  bool m_ok = false;
  std::wstring m_error;
};

} // namespace s_core::s_xml
