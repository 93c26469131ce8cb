#pragma once
#include "shared/config_records.h"
#include "shared/i_ref.h"

namespace s_core {
class s_variant;
}

namespace s_core::s_io {

class i_link;
class i_link_enumerator;

// The link controller: loads link modules by path and keeps one link per
// configured link entry. Getters add a reference that the caller releases.
class i_wirehub : public i_ref {
public:
  virtual bool load_module(const wchar_t* module_path) = 0;
  virtual i_link_enumerator* get_enumerator(const wchar_t* module_path) = 0;
  virtual bool is_module_loaded(const wchar_t* module_path) = 0;
  virtual i_link* get_link(const wchar_t* link_id) = 0;
  virtual bool has_link(const wchar_t* link_id) = 0;
  virtual bool add_link(i_link_enumerator* enumerator, const s_link_entry* entry) = 0;
  virtual void remove_link(const wchar_t* link_id) = 0;
  virtual bool get_param(const wchar_t* module_path, const wchar_t* name, s_variant* value) = 0;
};

} // namespace s_core::s_io
