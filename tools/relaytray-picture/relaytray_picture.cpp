// Draws the tray relay's dialog as the user sees it after choosing "Serial
// port" and pressing Start, and writes its client area as a PNG:
//   relaytray-picture <out.png>
// The relay runs for real on a configuration of its own (a sharing client
// and an NMEA device) in a scratch folder below the program folder, so the
// tool refuses to run outside the private network namespace. The GTK theme
// is fixed, so that the same fonts give the same picture.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/radiobut.h>
#include <wx/wx.h>

#include "hosts/relaytray/gui/proxy_kvr_dlg.h"
#include "hosts/relaytray/gui/relaytray_resources.h"
#include "platform/utf16.h"
#include "tests/support/private_network.h"
#include "tools/picture/png_writer.h"

using namespace s_core;

namespace {

const char* const configuration = R"(<?xml version="1.0" encoding="UTF-8"?>
<configuration>
  <devices>
    <device_group module="devices/fleetcast.dev">
      <device id="NET1">
        <role server="0" forced_start_server="0"/>
        <packs group_ip="239.255.43.215"><packet id="NMA"/></packs>
      </device>
    </device_group>
    <device_group module="devices/nmea.dev">
      <device id="NMEA1">
        <nmea_out><sensor id="Sounder Depth"><DBT/></sensor></nmea_out>
      </device>
    </device_group>
  </devices>
</configuration>
)";

void settle() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The dialog's client area as RGBA, read back from the display.
std::vector<uint8_t> grab(wxWindow& window, int& width, int& height) {
  const wxSize size = window.GetClientSize();
  width = size.x;
  height = size.y;
  wxBitmap bitmap(size);
  {
    wxClientDC screen(&window);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, width, height, &screen, 0, 0);
  }
  const wxImage image = bitmap.ConvertToImage();
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  const unsigned char* rgb = image.GetData();
  for (size_t i = 0; i < size_t(width) * height; ++i) {
    rgba[i * 4] = rgb[i * 3];
    rgba[i * 4 + 1] = rgb[i * 3 + 1];
    rgba[i * 4 + 2] = rgb[i * 3 + 2];
    rgba[i * 4 + 3] = 255;
  }
  return rgba;
}

class s_picture_app final : public wxApp {
public:
  explicit s_picture_app(std::wstring out) : m_out(std::move(out)) {}
  bool OnInit() override {
    const std::filesystem::path scratch = std::filesystem::path(KVR_BIN_DIR) / "relaytray-picture";
    std::filesystem::create_directories(scratch);
    std::ofstream(scratch / "proxy_configuration.xml") << configuration;
    auto* dialog = new CProxyKVRDlg(
        {s_platform::from_utf8(KVR_BIN_DIR) + L"/", L"relaytray-picture/proxy_configuration.xml", {}});
    wxWindow* serial = dialog->FindWindow(s_relaytray::id_port_serial);
    wxCommandEvent choose(wxEVT_RADIOBUTTON, s_relaytray::id_port_serial);
    choose.SetEventObject(serial);
    serial->GetEventHandler()->ProcessEvent(choose);
    dialog->StartRelay();
    dialog->Show();
    settle();
    int width = 0, height = 0;
    const std::vector<uint8_t> rgba = grab(*dialog, width, height);
    std::wstring error;
    m_ok = s_picture::write_png(m_out, width, height, rgba.data(), error);
    if (!m_ok)
      std::fprintf(stderr, "relaytray-picture: %s\n", s_platform::to_utf8(error).c_str());
    dialog->Destroy();
    settle();
    std::filesystem::remove_all(scratch);
    return false; // nothing more to run
  }
  bool ok() const { return m_ok; }

private:
  std::wstring m_out;
  bool m_ok = false;
};

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: relaytray-picture <out.png>\n");
    return 2;
  }
  if (!s_test::inside_private_network()) {
    std::fprintf(stderr,
                 "relaytray-picture: run it inside tools/netns-run (the relay joins its sharing group)\n");
    return 2;
  }
  setenv("GTK_THEME", "Adwaita", 1);
  auto* app = new s_picture_app(s_platform::from_utf8(argv[1]));
  wxApp::SetInstance(app);
  int wx_argc = 1;
  if (!wxEntryStart(wx_argc, argv))
    return 1;
  app->CallOnInit();
  const bool ok = app->ok();
  wxEntryCleanup();
  return ok ? 0 : 1;
}
