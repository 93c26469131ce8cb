#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/dynlib.h"
#include "shared/i_wirehub.h"
#include "shared/link_module.h"

namespace s_core::s_io {

// The link controller. Modules are loaded, and enumerators fetched, on the
// start-up thread only, so the module table has no lock; the link table has
// one, since devices look links up from their own threads. The lock is never
// held while a link is created, configured or released (which may close it).
class s_wirehub final : public i_wirehub {
public:
  // `program_folder`: the folder whose links/ subfolder holds the modules.
  explicit s_wirehub(std::wstring program_folder);
  ~s_wirehub() override;

  bool load_module(const wchar_t* module_path) override;
  i_link_enumerator* get_enumerator(const wchar_t* module_path) override;
  bool is_module_loaded(const wchar_t* module_path) override;
  i_link* get_link(const wchar_t* link_id) override;
  bool has_link(const wchar_t* link_id) override;
  bool add_link(i_link_enumerator* enumerator, const s_link_entry* entry) override;
  void remove_link(const wchar_t* link_id) override;
  bool get_param(const wchar_t* module_path, const wchar_t* name, s_variant* value) override;

private:
  struct s_module {
    std::unique_ptr<s_platform::s_dynlib> library;
    done_link_fn done = nullptr;
    i_link_enumerator* enumerator = nullptr; // one reference held
  };
  struct s_link_record {
    i_link_enumerator* enumerator = nullptr; // no reference held
    i_link* link = nullptr;                  // one reference held
  };

  void release_links();
  void unload_modules();

  const std::wstring m_program_folder;
  std::unordered_map<std::wstring, s_module> m_modules;
  std::mutex m_links_lock; // guards m_links (m_leaked_links: the closing thread's)
  std::unordered_map<std::wstring, s_link_record> m_links;
  // Modules whose links outlived the table: they must stay loaded.
  std::unordered_map<i_link_enumerator*, int> m_leaked_links;
};

} // namespace s_core::s_io
