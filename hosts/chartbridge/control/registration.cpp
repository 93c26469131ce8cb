/*
 * Writes and removes the control's entries in the component store. add_registration first removes
 * the same trees, so registering twice leaves nothing doubled. It then writes both ProgIDs
 * pointing at the class, the class key with its server path, threading model, toolbox bitmap, misc
 * status and type library, and the two AppID keys. remove_registration deletes only those five
 * trees, so other classes' entries stay.
 */
#include "hosts/chartbridge/control/registration.h"

#include "hosts/chartbridge/component/guid_text.h"
#include "hosts/chartbridge/control/chartbridge_ids.h"

namespace s_core::s_chartbridge {
namespace {

using s_component::guid_text;

// The misc status bits of a full control: recompose on resize, cannot link
// inside, inside-out, activate when visible, client site first.
constexpr unsigned olemisc_status = 0x1 | 0x10 | 0x80 | 0x100 | 0x20000;

std::wstring class_key() {
  return L"CLSID\\" + guid_text(CLSID_SndDlg);
}

} // namespace

void remove_registration(s_component::s_registry_store& store) {
  // The versioned and version-independent ProgIDs are separate trees: "X.1" is not below "X", so
  // both are removed.
  store.remove_tree(progid);
  store.remove_tree(version_independent_progid);
  store.remove_tree(class_key());
  store.remove_tree(L"AppID\\" + guid_text(APPID_chartbridge));
  store.remove_tree(L"AppID\\chartbridge.DLL");
}

bool add_registration(s_component::s_registry_store& store, const std::wstring& module) {
  // The longest value carrying the path is checked before anything is removed, so a path the store
  // cannot hold leaves any earlier registration untouched.
  if (!s_component::s_registry_store::valid_text(module + L", 103"))
    return false;
  remove_registration(store);
  const std::wstring clsid = guid_text(CLSID_SndDlg);
  const std::wstring appid = guid_text(APPID_chartbridge);
  const std::wstring name = L"SndDlg Class";

  store.set_value(progid, L"", name);
  store.set_value(std::wstring(progid) + L"\\CLSID", L"", clsid);
  store.set_value(version_independent_progid, L"", name);
  store.set_value(std::wstring(version_independent_progid) + L"\\CLSID", L"", clsid);
  store.set_value(std::wstring(version_independent_progid) + L"\\CurVer", L"", progid);

  const std::wstring key = class_key();
  store.set_value(key, L"", name);
  store.set_value(key + L"\\ProgID", L"", progid);
  store.set_value(key + L"\\VersionIndependentProgID", L"", version_independent_progid);
  store.add_key(key + L"\\Programmable");
  store.set_value(key + L"\\InprocServer32", L"", module);
  store.set_value(key + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
  store.set_value(key, L"AppID", appid);
  store.add_key(key + L"\\Control");
  store.set_value(key + L"\\ToolboxBitmap32", L"", module + L", 103");
  store.set_value(key + L"\\MiscStatus", L"", L"0");
  // Written in decimal: 0x1 + 0x10 + 0x80 + 0x100 + 0x20000 = 131473.
  store.set_value(key + L"\\MiscStatus\\1", L"", std::to_wstring(olemisc_status));
  store.set_value(key + L"\\TypeLib", L"", guid_text(LIBID_chartbridgeLib));
  store.set_value(key + L"\\Version", L"", L"1.0");

  store.set_value(L"AppID\\" + appid, L"", L"chartbridge");
  store.set_value(L"AppID\\chartbridge.DLL", L"AppID", appid);
  return true;
}

} // namespace s_core::s_chartbridge
