#pragma once
#include "shared/i_wirehub.h"

namespace s_core::s_test {

// A link controller that passes every call on to another one, which it does
// not own; a test overrides what it changes (the links it hands out).
class s_forwarding_hub : public s_io::i_wirehub {
public:
  explicit s_forwarding_hub(s_io::i_wirehub* inner) : m_inner(inner) {}
  bool load_module(const wchar_t* path) override { return m_inner->load_module(path); }
  s_io::i_link_enumerator* get_enumerator(const wchar_t* path) override {
    return m_inner->get_enumerator(path);
  }
  bool is_module_loaded(const wchar_t* path) override { return m_inner->is_module_loaded(path); }
  s_io::i_link* get_link(const wchar_t* id) override { return m_inner->get_link(id); }
  bool has_link(const wchar_t* id) override { return m_inner->has_link(id); }
  bool add_link(s_io::i_link_enumerator* e, const s_link_entry* entry) override {
    return m_inner->add_link(e, entry);
  }
  void remove_link(const wchar_t* id) override { m_inner->remove_link(id); }
  bool get_param(const wchar_t* path, const wchar_t* name, s_variant* value) override {
    return m_inner->get_param(path, name, value);
  }

protected:
  s_io::i_wirehub* inner() const { return m_inner; }

private:
  s_io::i_wirehub* m_inner;
};

} // namespace s_core::s_test
