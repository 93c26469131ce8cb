#pragma once
#include <atomic>
#include <string>

#include "hosts/chartbridge/component/component.h"

namespace s_core::s_chartbridge {

// The control library's module: where its file lies (found once, when the
// library is loaded), how many of its objects and server locks are alive,
// its registration and its class object.
class CChartbridgeModule {
public:
  static CChartbridgeModule& instance();

  // The library's own file, without links, and its folder with the
  // trailing separator: the control's module folder, beside which its
  // libraries and the program folder's modules lie.
  const std::wstring& module_file() const { return m_file; }
  const std::wstring& module_folder() const { return m_folder; }

  void lock() { m_locks.fetch_add(1); }
  void unlock() { m_locks.fetch_sub(1); }
  bool in_use() const { return m_locks.load() != 0; }

  s_component::HRESULT register_server();
  s_component::HRESULT unregister_server();
  s_component::HRESULT get_class_object(const s_guid* clsid, const s_guid* iid, void** object);

private:
  CChartbridgeModule();

  std::wstring m_file;
  std::wstring m_folder;
  std::atomic<long> m_locks{0};
};

} // namespace s_core::s_chartbridge
