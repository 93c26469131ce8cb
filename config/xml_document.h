#pragma once
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMLSParser.hpp>
#include <xercesc/framework/MemoryManager.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "config/xml_limits.h"
#include "shared/export.h"

// Parsing and writing of whole XML documents in memory. The parser never
// fetches anything from outside the given bytes: documents with a document
// type declaration are refused, so there is no DTD and no entity to expand.
namespace s_core::s_xml {

// The XML library's allocations for one reader, refused past a budget: the
// library then gives up with its out-of-memory exception instead of taking
// whatever a document asks for. The library does not free everything on that
// path, so what is still allocated when the reader goes is freed then.
class s_bounded_memory final : public xercesc::MemoryManager {
public:
  explicit s_bounded_memory(size_t budget) : m_budget(budget) {}
  ~s_bounded_memory() override;
  s_bounded_memory(const s_bounded_memory&) = delete;
  s_bounded_memory& operator=(const s_bounded_memory&) = delete;

  xercesc::MemoryManager* getExceptionMemoryManager() override;
  void* allocate(XMLSize_t size) override;
  void deallocate(void* p) override;

private:
  struct s_block; // in front of every allocation, linking the live ones

  size_t m_budget;
  size_t m_in_use = 0;
  s_block* m_live = nullptr;
};

// Owns a parser and the document it returned. Needs an initialised library.
class KVR_EXPORT s_xml_reader {
public:
  // A configuration's document takes a few hundred kilobytes at most.
  static constexpr size_t default_memory_budget = 48u << 20;

  explicit s_xml_reader(size_t memory_budget = default_memory_budget, const s_markup_limits& limits = {});
  ~s_xml_reader();
  s_xml_reader(const s_xml_reader&) = delete;
  s_xml_reader& operator=(const s_xml_reader&) = delete;

  // Null with `error` set when the markup exceeds the limits, on a fatal
  // error and when memory runs out; `error` stays empty when the parser gave
  // no document without saying why.
  xercesc::DOMDocument* parse(const std::vector<uint8_t>& bytes, std::wstring& error);

private:
  s_bounded_memory m_memory; // outlives the parser and its document
  s_markup_limits m_limits;
  xercesc::DOMLSParser* m_parser = nullptr;
};

// Serialises a document as pretty-printed UTF-8. False with `error` set.
bool serialize(xercesc::DOMDocument* document, std::string& out, std::wstring& error);

} // namespace s_core::s_xml
