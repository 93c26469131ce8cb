#pragma once
#include "shared/s_guid.h"

// The identifiers of the control and its registration.
namespace s_core::s_chartbridge {

// Class SndDlg, the control.
constexpr s_guid CLSID_SndDlg{0xF47E4EB0, 0xCF5C, 0x4AB0, {0xA0, 0xF3, 0x93, 0x8C, 0xC3, 0x32, 0x8F, 0xB9}};
// ISndDlg, its own interface (no methods).
constexpr s_guid IID_ISndDlg{0xE5808800, 0x1C52, 0x4265, {0x8D, 0x41, 0x16, 0xC4, 0x97, 0x4D, 0xF3, 0x6D}};
// The type library chartbridgeLib 1.0, named by the registration.
constexpr s_guid LIBID_chartbridgeLib{
    0xCB06401E, 0xFA2F, 0x49CC, {0xBA, 0xAD, 0x74, 0x2E, 0x2C, 0x2E, 0x8A, 0x0A}};
// The application identifier "chartbridge".
constexpr s_guid APPID_chartbridge{
    0xF3993DF7, 0x21D9, 0x4B3F, {0x85, 0xBE, 0x9F, 0x28, 0xFF, 0xDD, 0xFA, 0xE8}};

constexpr const wchar_t* progid = L"chartbridge.SndDlg.1";
constexpr const wchar_t* version_independent_progid = L"chartbridge.SndDlg";

} // namespace s_core::s_chartbridge
