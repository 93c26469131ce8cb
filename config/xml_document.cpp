#include "config/xml_document.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <memory>

#include "config/xml_text.h"

namespace s_core::s_xml {
namespace {

using namespace xercesc;

// Keeps the first fatal error; later ones follow from it. Plain errors (such
// as validity, which is not checked) do not stop the parse.
class s_error_keeper : public DOMErrorHandler {
public:
  bool handleError(const DOMError& e) override {
    if (e.getSeverity() != DOMError::DOM_SEVERITY_FATAL_ERROR)
      return true;
    if (m_text.empty()) {
      m_text = from_xml(e.getMessage());
      if (const DOMLocator* where = e.getLocation(); where && where->getLineNumber() > 0)
        m_text += L" (line " + std::to_wstring(where->getLineNumber()) + L", column " +
                  std::to_wstring(where->getColumnNumber()) + L")";
    }
    return false;
  }
  const std::wstring& text() const { return m_text; }

private:
  std::wstring m_text;
};

void set_if_accepted(DOMConfiguration* config, const XMLCh* name, bool value) {
  if (config->canSetParameter(name, value))
    config->setParameter(name, value);
}

template <class T> struct s_releaser {
  void operator()(T* p) const { p->release(); }
};
template <class T> using t_owned = std::unique_ptr<T, s_releaser<T>>;

DOMImplementationLS* implementation() {
  return dynamic_cast<DOMImplementationLS*>(DOMImplementationRegistry::getDOMImplementation(u"LS"));
}

} // namespace

s_xml_reader::s_xml_reader() {
  m_parser = implementation()->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr);
}

s_xml_reader::~s_xml_reader() {
  m_parser->release();
}

DOMDocument* s_xml_reader::parse(const std::vector<uint8_t>& bytes, std::wstring& error) {
  DOMConfiguration* config = m_parser->getDomConfig();
  set_if_accepted(config, XMLUni::fgDOMNamespaces, true);
  set_if_accepted(config, XMLUni::fgDOMDatatypeNormalization, true);
  // Validation would make the parser load the external DTD whatever the
  // other settings say.
  set_if_accepted(config, XMLUni::fgDOMValidate, false);
  set_if_accepted(config, XMLUni::fgXercesLoadExternalDTD, false);
  set_if_accepted(config, XMLUni::fgXercesDisableDefaultEntityResolution, true);
  // Bounds entity expansion; configuration files use no entities.
  SecurityManager limits;
  limits.setEntityExpansionLimit(1000);
  config->setParameter(XMLUni::fgXercesSecurityManager, &limits);
  s_error_keeper errors;
  config->setParameter(XMLUni::fgDOMErrorHandler, &errors);

  MemBufInputSource source(bytes.data(), bytes.size(), u"configuration", false);
  Wrapper4InputSource input(&source, false);
  DOMDocument* document = nullptr;
  try {
    document = m_parser->parse(&input);
  } catch (const XMLException& e) {
    error = from_xml(e.getMessage());
  } catch (const DOMException& e) {
    error = from_xml(e.getMessage());
  }
  config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<const void*>(nullptr));
  config->setParameter(XMLUni::fgXercesSecurityManager, static_cast<const void*>(nullptr));
  if (!errors.text().empty())
    error = errors.text();
  return error.empty() ? document : nullptr;
}

bool serialize(DOMDocument* document, std::string& out, std::wstring& error) {
  DOMImplementationLS* impl = implementation();
  t_owned<DOMLSSerializer> serializer(impl->createLSSerializer());
  t_owned<DOMLSOutput> output(impl->createLSOutput());
  MemBufFormatTarget target;
  output->setEncoding(u"UTF-8");
  output->setByteStream(&target);
  DOMConfiguration* config = serializer->getDomConfig();
  set_if_accepted(config, XMLUni::fgDOMWRTFormatPrettyPrint, true);
  s_error_keeper errors;
  config->setParameter(XMLUni::fgDOMErrorHandler, &errors);
  bool written = false;
  try {
    written = serializer->write(document, output.get());
  } catch (const XMLException& e) {
    error = from_xml(e.getMessage());
  } catch (const DOMException& e) {
    error = from_xml(e.getMessage());
  }
  if (!errors.text().empty())
    error = errors.text();
  if (!written || !error.empty()) {
    if (error.empty())
      error = L"the document could not be serialised";
    return false;
  }
  out.assign(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
  return true;
}

} // namespace s_core::s_xml
