// The component store's reader on any bytes a store file may hold: it
// either refuses them or gives a store that writes back to the same text
// and resolves ProgIDs without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hosts/chartbridge/component/class_registry.h"
#include "hosts/chartbridge/component/s_registry_store.h"

using namespace s_core::s_component;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  s_registry_store store;
  std::wstring error;
  if (!store.parse(text, error))
    return 0;
  s_registry_store again;
  if (!again.parse(store.text(), error) || again.text() != store.text())
    std::abort();
  s_class_location location;
  resolve_progid(store, L"chartbridge.SndDlg", location, error);
  return 0;
}
