// The control library's C entry points, the only names it exports.
#include "hosts/chartbridge/control/CChartbridgeModule.h"

using namespace s_core::s_component;
using s_core::s_chartbridge::CChartbridgeModule;

#define CHARTBRIDGE_EXPORT extern "C" __attribute__((visibility("default")))

CHARTBRIDGE_EXPORT HRESULT DllRegisterServer() {
  return CChartbridgeModule::instance().register_server();
}

CHARTBRIDGE_EXPORT HRESULT DllUnregisterServer() {
  return CChartbridgeModule::instance().unregister_server();
}

// The command line is not used: registration is always the user's own.
CHARTBRIDGE_EXPORT HRESULT DllInstall(bool install, const wchar_t*) {
  return install ? DllRegisterServer() : DllUnregisterServer();
}

CHARTBRIDGE_EXPORT HRESULT DllGetClassObject(const s_core::s_guid* clsid, const s_core::s_guid* iid,
                                             void** object) {
  return CChartbridgeModule::instance().get_class_object(clsid, iid, object);
}

CHARTBRIDGE_EXPORT HRESULT DllCanUnloadNow() {
  return CChartbridgeModule::instance().in_use() ? S_FALSE : S_OK;
}
