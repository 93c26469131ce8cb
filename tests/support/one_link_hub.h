/*
 * Stands in for a link controller with exactly one link: get_link and has_link match only the
 * stored id, and every module, enumerator, add and parameter call reports nothing.
 */
#pragma once
#include <string>

#include "shared/i_link.h"
#include "shared/i_wirehub.h"

namespace s_core::s_test {

// A link controller that knows one link by id.
class s_one_link_hub final : public s_io::i_wirehub {
public:
  // The link is stored without taking a reference; each matching get_link adds one for the caller
  // to release.
  s_one_link_hub(std::wstring id, s_io::i_link* link) : m_id(std::move(id)), m_link(link) {}
  bool load_module(const wchar_t*) override { return false; }
  s_io::i_link_enumerator* get_enumerator(const wchar_t*) override { return nullptr; }
  bool is_module_loaded(const wchar_t*) override { return false; }
  s_io::i_link* get_link(const wchar_t* id) override {
    if (m_id != id)
      return nullptr;
    m_link->add_ref();
    return m_link;
  }
  bool has_link(const wchar_t* id) override { return m_id == id; }
  bool add_link(s_io::i_link_enumerator*, const s_link_entry*) override { return false; }
  void remove_link(const wchar_t*) override {}
  bool get_param(const wchar_t*, const wchar_t*, s_variant*) override { return false; }

private:
  std::wstring m_id;
  s_io::i_link* m_link;
};

} // namespace s_core::s_test
