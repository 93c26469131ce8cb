#pragma once
#include "shared/config_records.h"

// Callbacks of the walks over the configured groups and their entries. The
// same templates drive the start-up of links and devices (over the
// controllers) and the writing of the file (over XML elements).
namespace s_core {

struct s_links_group;
struct s_device_group;

template <class T> class i_enum_links_group {
public:
  virtual void on_links_group(const s_links_group& group, T target) = 0;

protected:
  ~i_enum_links_group() = default;
};

template <class T, class U> class i_enum_links {
public:
  virtual void on_link(const s_link_entry& entry, T first, U second) = 0;

protected:
  ~i_enum_links() = default;
};

template <class T> class i_enum_devices_group {
public:
  virtual void on_devices_group(const s_device_group& group, T target) = 0;

protected:
  ~i_enum_devices_group() = default;
};

template <class T, class U> class i_enum_device {
public:
  virtual void on_device(const s_device_entry& entry, T first, U second) = 0;

protected:
  ~i_enum_device() = default;
};

} // namespace s_core
