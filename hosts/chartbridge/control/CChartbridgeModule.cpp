#include "hosts/chartbridge/control/CChartbridgeModule.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <new>

#include "hosts/chartbridge/component/class_registry.h"
#include "hosts/chartbridge/component/store_file.h"
#include "hosts/chartbridge/control/CSndDlg.h"
#include "hosts/chartbridge/control/chartbridge_ids.h"
#include "hosts/chartbridge/control/registration.h"
#include "platform/utf16.h"

namespace s_core::s_chartbridge {
using namespace s_component;
namespace {

// The factory of SndDlg objects; it lives as long as the library, and its
// users keep the library in use.
class s_class_factory final : public i_class_factory {
public:
  HRESULT query_interface(const s_guid& iid, void** object) override {
    if (!object)
      return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<i_class_factory*>(this);
      add_ref();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t add_ref() override {
    CChartbridgeModule::instance().lock();
    return 2;
  }
  uint32_t release() override {
    CChartbridgeModule::instance().unlock();
    return 1;
  }
  HRESULT create_instance(i_unknown* outer, const s_guid& iid, void** object) override {
    if (!object)
      return E_POINTER;
    *object = nullptr;
    if (outer)
      return CLASS_E_NOAGGREGATION;
    auto* control = new (std::nothrow) CSndDlg();
    if (!control)
      return E_OUTOFMEMORY;
    const HRESULT result = control->query_interface(iid, object);
    control->release();
    return result;
  }
  HRESULT lock_server(bool lock) override {
    if (lock)
      CChartbridgeModule::instance().lock();
    else
      CChartbridgeModule::instance().unlock();
    return S_OK;
  }
};

s_class_factory g_factory;

} // namespace

CChartbridgeModule& CChartbridgeModule::instance() {
  static CChartbridgeModule module;
  return module;
}

CChartbridgeModule::CChartbridgeModule() {
  // The library's own file, as the loader mapped it, without links.
  Dl_info info{};
  char real[PATH_MAX];
  if (::dladdr(reinterpret_cast<const void*>(&CChartbridgeModule::instance), &info) && info.dli_fname &&
      ::realpath(info.dli_fname, real)) {
    m_file = s_platform::from_utf8(real);
    m_folder = m_file.substr(0, m_file.rfind(L'/') + 1);
  }
}

HRESULT CChartbridgeModule::register_server() {
  std::wstring error;
  // Only the library's own file is ever recorded, never a path from outside.
  if (m_file.empty() || !check_library_file(m_file, error))
    return SELFREG_E_CLASS;
  const std::wstring path = default_store_path();
  s_registry_store store;
  // A store that cannot be read is left as it is: it may hold others' classes.
  if (read_store(path, store, error) == e_store_read::refused)
    return SELFREG_E_CLASS;
  if (!add_registration(store, m_file) || !write_store(path, store, error))
    return SELFREG_E_CLASS;
  return S_OK;
}

HRESULT CChartbridgeModule::unregister_server() {
  const std::wstring path = default_store_path();
  s_registry_store store;
  std::wstring error;
  switch (read_store(path, store, error)) {
  case e_store_read::missing: return S_OK;
  case e_store_read::refused: return SELFREG_E_CLASS;
  case e_store_read::ok: break;
  }
  remove_registration(store);
  return write_store(path, store, error) ? S_OK : SELFREG_E_CLASS;
}

HRESULT CChartbridgeModule::get_class_object(const s_guid* clsid, const s_guid* iid, void** object) {
  if (!clsid || !iid || !object)
    return E_POINTER;
  *object = nullptr;
  if (!(*clsid == CLSID_SndDlg))
    return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.query_interface(*iid, object);
}

} // namespace s_core::s_chartbridge

// Module load: the library's folder is found while it is being loaded.
__attribute__((constructor)) static void chartbridge_loaded() {
  s_core::s_chartbridge::CChartbridgeModule::instance();
}
