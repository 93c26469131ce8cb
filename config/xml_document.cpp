/*
 * Parses configuration bytes into a DOM document and writes a document back as pretty-printed
 * UTF-8 through the library's load-and-save interface. A reader first runs the markup scan. It
 * then sets its parser to refuse a document type declaration and to skip validation, external DTDs
 * and namespaces. The parser and its input sources allocate from the reader's budgeted memory
 * manager. An error keeper installed for one call keeps the first fatal message, and that message
 * takes precedence over a caught exception's message.
 */
#include "config/xml_document.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

#include "config/xml_text.h"

namespace s_core::s_xml {
namespace {

using namespace xercesc;

// Keeps the first fatal error; later ones follow from it. Plain errors (such
// as validity, which is not checked) do not stop the parse.
class s_error_keeper : public DOMErrorHandler {
public:
  // Returning true lets the parse go on after warnings and plain errors; returning false on a
  // fatal one asks the library to stop.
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

// A setting the parser or serializer cannot take with this value is skipped instead of set.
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

// Aligned so that what follows it suits any type.
struct alignas(std::max_align_t) s_bounded_memory::s_block {
  s_block* prev;
  s_block* next;
  size_t size;
};

s_bounded_memory::~s_bounded_memory() {
  while (m_live) {
    s_block* next = m_live->next;
    std::free(m_live);
    m_live = next;
  }
}

MemoryManager* s_bounded_memory::getExceptionMemoryManager() {
  // An exception may outlive the reader that threw it.
  return XMLPlatformUtils::fgMemoryManager;
}

// Each allocation is also charged for its header. With a budget of 100, 40 in use and a 32-byte
// header, a request of 20 passes (92) and one of 40 is refused (112).
void* s_bounded_memory::allocate(XMLSize_t size) {
  // size is checked alone first so that the sum cannot wrap.
  if (size > m_budget || m_in_use + sizeof(s_block) + size > m_budget)
    throw OutOfMemoryException();
  auto* block = static_cast<s_block*>(std::malloc(sizeof(s_block) + size));
  if (!block)
    throw OutOfMemoryException();
  *block = {nullptr, m_live, size};
  if (m_live)
    m_live->prev = block;
  m_live = block;
  m_in_use += sizeof(s_block) + size;
  return block + 1;
}

void s_bounded_memory::deallocate(void* p) {
  if (!p)
    return;
  // The header sits just before the pointer allocate returned, so p must come from this manager.
  s_block* block = static_cast<s_block*>(p) - 1;
  (block->prev ? block->prev->next : m_live) = block->next;
  if (block->next)
    block->next->prev = block->prev;
  m_in_use -= sizeof(s_block) + block->size;
  std::free(block);
}

s_xml_reader::s_xml_reader(size_t memory_budget, const s_markup_limits& limits)
    : m_memory(memory_budget), m_limits(limits) {
  m_parser = implementation()->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr, &m_memory);
}

s_xml_reader::~s_xml_reader() {
  m_parser->release();
}

DOMDocument* s_xml_reader::parse(const std::vector<uint8_t>& bytes, std::wstring& error) {
  // The scan runs before any library work, so a document over the limits never reaches the parser.
  if (!check_markup(bytes.data(), bytes.size(), m_limits, error))
    return nullptr;
  DOMConfiguration* config = m_parser->getDomConfig();
  // A document type declaration is the one way to entities and DTDs.
  config->setParameter(XMLUni::fgDOMDisallowDoctype, true);
  // The files use no namespaces, and the library's namespace work grows
  // quadratically with the attributes of an element.
  set_if_accepted(config, XMLUni::fgDOMNamespaces, false);
  set_if_accepted(config, XMLUni::fgDOMDatatypeNormalization, true);
  // Validation would look for a DTD.
  set_if_accepted(config, XMLUni::fgDOMValidate, false);
  set_if_accepted(config, XMLUni::fgXercesLoadExternalDTD, false);
  set_if_accepted(config, XMLUni::fgXercesDisableDefaultEntityResolution, true);
  s_error_keeper errors;
  config->setParameter(XMLUni::fgDOMErrorHandler, &errors);

  DOMDocument* document = nullptr;
  try {
    // The buffer is not adopted, so the caller's vector keeps the bytes and must outlive the
    // parse.
    MemBufInputSource source(bytes.data(), bytes.size(), u"configuration", false, &m_memory);
    Wrapper4InputSource input(&source, false, &m_memory);
    document = m_parser->parse(&input);
  } catch (const XMLException& e) {
    error = from_xml(e.getMessage());
  } catch (const DOMException& e) {
    error = from_xml(e.getMessage());
  } catch (const OutOfMemoryException&) {
    error = L"out of memory";
  } catch (const std::bad_alloc&) {
    error = L"out of memory";
  }
  // The handler is detached before the local keeper goes out of scope, so the parser keeps no
  // pointer to it.
  config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<const void*>(nullptr));
  if (!errors.text().empty())
    error = errors.text();
  // error is not cleared on entry, so it must be empty then for a document to come back.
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
    // A write that fails without any message still reports a reason.
    if (error.empty())
      error = L"the document could not be serialised";
    return false;
  }
  // The target's bytes are copied only after a successful write, so out is untouched on failure.
  out.assign(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
  return true;
}

} // namespace s_core::s_xml
