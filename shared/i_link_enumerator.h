#pragma once
#include "shared/config_records.h"
#include "shared/i_ref.h"

namespace s_core {
class s_variant;
}

namespace s_core::s_io {

class i_link;
class i_link_enumerator;

// Told about every port a link module finds on this computer.
class i_link_enumerator_listener {
public:
  virtual bool on_port(i_link_enumerator* enumerator, s_link_entry* entry) = 0;

protected:
  ~i_link_enumerator_listener() = default;
};

// The factory of one link module: creates its links, closed and not configured.
class i_link_enumerator : public i_ref {
public:
  virtual void enumerate(i_link_enumerator_listener* listener) = 0;
  virtual i_link* create_link() = 0;
  virtual bool get_param(const wchar_t* name, s_variant* value) = 0;
  virtual const wchar_t* get_name() = 0;
};

} // namespace s_core::s_io
