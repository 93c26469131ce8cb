#pragma once
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMLSParser.hpp>

#include <cstdint>
#include <string>
#include <vector>

// Parsing and writing of whole XML documents in memory. The parser never
// fetches anything from outside the given bytes: no external DTD, no external
// entity, and internal entity expansion is bounded.
namespace s_core::s_xml {

// Owns a parser and the document it returned. Needs an initialised library.
class s_xml_reader {
public:
  s_xml_reader();
  ~s_xml_reader();
  s_xml_reader(const s_xml_reader&) = delete;
  s_xml_reader& operator=(const s_xml_reader&) = delete;

  // Null with `error` set on a fatal error; `error` stays empty when the
  // parser gave no document without saying why.
  xercesc::DOMDocument* parse(const std::vector<uint8_t>& bytes, std::wstring& error);

private:
  xercesc::DOMLSParser* m_parser = nullptr;
};

// Serialises a document as pretty-printed UTF-8. False with `error` set.
bool serialize(xercesc::DOMDocument* document, std::string& out, std::wstring& error);

} // namespace s_core::s_xml
