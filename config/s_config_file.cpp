/*
 * Turns configuration text into s_config_data or an s_config_node tree, and turns the data back
 * into text, using the Xerces DOM. Both readers share read_document. It parses the bytes, finds
 * the root element, and turns a handler's s_config_format_error or std::bad_alloc into a false
 * result with a message in `error`. Writing builds a fresh DOM document rooted at `configuration`,
 * lets s_config_loader fill it and serializes it to UTF-8 text.
 */
#include "config/s_config_file.h"

#include <xercesc/dom/DOM.hpp>

#include <memory>
#include <new>

#include "config/s_xml_config_struct.h"
#include "config/xml_document.h"
#include "config/xml_text.h"
#include "platform/utf16.h"

namespace s_core {

namespace {

// Parses the document and hands its root element to `read`; false, with the
// reason in `error` where there is one, when there is no root element or the
// handlers refuse what they find.
template <class F> bool read_document(const std::vector<uint8_t>& bytes, std::wstring& error, F read) {
  s_xml::s_xml_reader reader;
  const xercesc::DOMDocument* document = reader.parse(bytes, error);
  const xercesc::DOMElement* root = document ? document->getDocumentElement() : nullptr;
  // A document that failed to parse or has no root gives false without `error` being touched here;
  // any reason comes from the reader.
  if (!root)
    return false;
  try {
    read(root);
  } catch (const s_xml_config_struct::s_config_format_error& e) {
    error = s_platform::from_utf8(e.what());
    return false;
  } catch (const std::bad_alloc&) {
    error = L"out of memory";
    return false;
  }
  return true;
}

} // namespace

bool parse_configuration(const std::vector<uint8_t>& bytes, s_config_data& data, std::wstring& error) {
  // Read into a copy so that a file refused half-way changes nothing.
  s_config_data read = data;
  if (!read_document(bytes, error, [&read](const xercesc::DOMElement* root) {
        s_xml_config_struct::s_config_loader loader(nullptr, read);
        // Only the root's element children are handed on, and the root's own name is never
        // checked, so a file rooted at any element name loads.
        for (const auto* child = root->getFirstElementChild(); child; child = child->getNextElementSibling())
          loader.read(child);
      }))
    return false;
  data = std::move(read);
  return true;
}

bool parse_element_tree(const std::vector<uint8_t>& bytes, s_config_node& root, std::wstring& error) {
  s_config_node read;
  if (!read_document(bytes, error, [&read](const xercesc::DOMElement* element) {
        s_config_data unused;
        // Here the root element itself becomes `read` at depth 0, so the nesting bound counts from
        // the root; `unused` only satisfies the handler's constructor.
        s_xml_config_struct::s_xml_devices_node(nullptr, unused, read).read(element);
      }))
    return false;
  root = std::move(read);
  return true;
}

e_write_error write_configuration(s_config_data& data, std::string& text, std::wstring& error) {
  try {
    auto* impl = xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS");
    // The deleter releases the document on every exit, including the exceptions caught below.
    std::unique_ptr<xercesc::DOMDocument, void (*)(xercesc::DOMDocument*)> document(
        impl->createDocument(nullptr, u"configuration", nullptr),
        [](xercesc::DOMDocument* d) { d->release(); });
    s_xml_config_struct::s_config_loader(document.get(), data).write(document->getDocumentElement());
    if (!s_xml::serialize(document.get(), text, error))
      return e_write_error::xml;
  } catch (const xercesc::DOMException& e) {
    error = s_xml::from_xml(e.getMessage());
    return e_write_error::dom;
  } catch (const xercesc::XMLException& e) {
    error = s_xml::from_xml(e.getMessage());
    return e_write_error::xml;
  }
  return e_write_error::none;
}

} // namespace s_core
