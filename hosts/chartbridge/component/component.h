#pragma once
#include <cstdint>

#include "shared/i_window.h"
#include "shared/native_window.h"
#include "shared/s_guid.h"

// Our small component layer, in the shape of the platform's: a control
// library exports self-registration and a class-object entry, objects are
// reached through interfaces asked for by identifier and counted by their
// users, and a host embeds a windowed control in a window of its own.
namespace s_core::s_component {

// Results: 0 and 1 succeed; the others are the platform's failure codes.
using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = int32_t(0x80004002);
constexpr HRESULT E_POINTER = int32_t(0x80004003);
constexpr HRESULT E_FAIL = int32_t(0x80004005);
constexpr HRESULT E_UNEXPECTED = int32_t(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = int32_t(0x8007000E);
constexpr HRESULT E_INVALIDARG = int32_t(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = int32_t(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = int32_t(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = int32_t(0x80040154);
constexpr HRESULT SELFREG_E_CLASS = int32_t(0x80040201);

inline bool succeeded(HRESULT result) {
  return result >= 0;
}

// Every object's root: the interfaces it has by identifier, and a count of
// its users (the last release deletes it).
class i_unknown {
public:
  // The interface with a reference added, or E_NOINTERFACE with null.
  virtual HRESULT query_interface(const s_guid& iid, void** object) = 0;
  virtual uint32_t add_ref() = 0;
  virtual uint32_t release() = 0;

protected:
  ~i_unknown() = default;
};

// Makes the objects of one class.
class i_class_factory : public i_unknown {
public:
  // No aggregation: `outer` must be null.
  virtual HRESULT create_instance(i_unknown* outer, const s_guid& iid, void** object) = 0;
  // Keeps the library loaded while true.
  virtual HRESULT lock_server(bool lock) = 0;

protected:
  ~i_class_factory() = default;
};

// A control with a window of its own inside its host's: the host gives a
// window and a rectangle in its client coordinates, the control makes its
// window there (and starts what it shows), follows the rectangle, and
// takes its window down again before the host's goes. UI thread only.
class i_windowed_control : public i_unknown {
public:
  // Fails when the control refuses to make its window; nothing is left.
  virtual HRESULT create_window(native_window parent, const s_window_rect& rect) = 0;
  virtual HRESULT set_rect(const s_window_rect& rect) = 0;
  // The control's window, null without one.
  virtual native_window window() = 0;
  virtual HRESULT destroy_window() = 0;

protected:
  ~i_windowed_control() = default;
};

constexpr s_guid IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr s_guid IID_IClassFactory{
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr s_guid IID_windowed_control{
    0x76CB03B0, 0xC6BE, 0x42F1, {0xA5, 0x88, 0xBF, 0x78, 0x25, 0x6E, 0xDF, 0xE7}};

// The C entry points of a control library.
using dll_register_server_fn = HRESULT (*)();
using dll_unregister_server_fn = HRESULT (*)();
using dll_install_fn = HRESULT (*)(bool install, const wchar_t* command_line);
using dll_get_class_object_fn = HRESULT (*)(const s_guid* clsid, const s_guid* iid, void** object);
using dll_can_unload_now_fn = HRESULT (*)();

} // namespace s_core::s_component
