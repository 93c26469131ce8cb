#pragma once
#include <filesystem>
#include <string>

#include "platform/paths.h"
#include "shared/i_unitmaster.h"
#include "unitmaster/unitmaster.h"

namespace s_core::s_test {

// The real device controller, except that a device module the tree does not
// build yet is taken from the program folder's devices/rigtune/, where a
// stand-in of that name lies (no device, no tuner; rigtune/core/CMakeLists.txt).
class s_standin_units final : public s_devices::i_unitmaster {
public:
  static s_devices::i_unitmaster* create() { return new s_standin_units(s_devices::create_unitmaster()); }
  ~s_standin_units() override { m_inner->release(); }

  bool load_module(const wchar_t* module) override { return m_inner->load_module(file(module).c_str()); }
  bool is_module_loaded(const wchar_t* module) override {
    return m_inner->is_module_loaded(file(module).c_str());
  }
  s_devices::i_device* get_device(const wchar_t* id) override { return m_inner->get_device(id); }
  void enum_devices(const wchar_t* type, s_devices::i_device_enum* listener, int mode) override {
    m_inner->enum_devices(type, listener, mode);
  }
  bool create_device(const wchar_t* module, const s_device_entry* entry) override {
    return m_inner->create_device(file(module).c_str(), entry);
  }
  void bind_links(s_io::i_wirehub* hub) override { m_inner->bind_links(hub); }
  s_devices::i_device_tuner* create_tuner(const wchar_t* module) override {
    return m_inner->create_tuner(file(module).c_str());
  }

private:
  explicit s_standin_units(s_devices::i_unitmaster* inner) : m_inner(inner) {}

  static std::wstring file(const wchar_t* module) {
    std::wstring path = module ? module : L"";
    std::error_code ignored;
    const size_t folder = path.rfind(L"devices/");
    if (folder != std::wstring::npos && !std::filesystem::exists(s_platform::native_path(path), ignored))
      path.insert(folder + 8, L"rigtune/");
    return path;
  }

  s_devices::i_unitmaster* m_inner;
};

} // namespace s_core::s_test
