/*
 * Loads link modules as shared libraries and keeps, by module path, each one's enumerator, plus a
 * table of links by id that devices look up. load_module resolves and opens the file, calls
 * init_link and creates the enumerator; add_link makes a link from an enumerator and stores it
 * with one reference, and get_link hands out further references. Destruction releases every link
 * first, then each enumerator, and calls done_link and closes a library only when nothing made
 * from it is still referenced; otherwise the library stays mapped.
 */
#include "wirehub/s_wirehub.h"

#include <new>

#include "platform/paths.h"
#include "shared/i_link.h"
#include "shared/i_link_enumerator.h"
#include "shared/s_logger.h"
#include "wirehub/module_path.h"
#include "wirehub/wirehub.h"

namespace s_core::s_io {
using namespace s_logger;

s_wirehub::s_wirehub(std::wstring program_folder) : m_program_folder(std::move(program_folder)) {}

s_wirehub::~s_wirehub() {
  release_links();
  unload_modules();
}

bool s_wirehub::load_module(const wchar_t* module_path) {
  const std::wstring path = module_path ? module_path : L"";
  // A second load of the same path would initialise the module again under
  // the links made from it: the first load stands.
  if (m_modules.count(path))
    return true;
  std::wstring file;
  if (!link_module_file(m_program_folder, path, file)) {
    log_f(L"Module path refused: '%s'", L"", 0, ERROR, path.c_str());
    return false;
  }
  auto library = std::make_unique<s_platform::s_dynlib>();
  if (!library->open(file)) {
    log_f(L"Cannot load library: '%s'", L"", 0, ERROR, path.c_str());
    log_f(L"Loader error: '%s'", L"", 0, ERROR, library->error().c_str());
    return false;
  }
  log_f(L"Loaded library (%x): '%s'", L"", 0, TRACE, library->handle_text(), path.c_str());
  // init_link is required; done_link is optional, and when absent the module is later closed
  // without a final call.
  const auto init = library->function<init_link_fn>("init_link");
  if (!init) {
    log_f(L"Cannot find init library func: '%s'", L"", 0, ERROR, path.c_str());
    return false;
  }
  const auto done = library->function<done_link_fn>("done_link");
  // A failed init_link returns without done_link, since there is no initialisation to undo.
  if (!init())
    return false;
  // From here on a failure undoes the initialisation before unloading.
  const auto create = library->function<create_link_enumerator_fn>("create_link_enumerator");
  i_link_enumerator* enumerator = nullptr;
  if (!create)
    log_f(L"Cannot find enum func: '%s'", L"", 0, ERROR, path.c_str());
  else if (!(enumerator = create()))
    log_f(L"Cannot create enum: '%s'", L"", 0, FATAL, path.c_str());
  if (!enumerator) {
    if (done)
      done();
    return false;
  }
  // The record keeps the enumerator's reference from create_link_enumerator; unload_modules
  // expects exactly that one to remain.
  m_modules.emplace(path, s_module{std::move(library), done, enumerator});
  return true;
}

i_link_enumerator* s_wirehub::get_enumerator(const wchar_t* module_path) {
  const auto it = m_modules.find(module_path ? module_path : L"");
  if (it == m_modules.end()) {
    log_f(L"Cannot find link library: '%s'", L"", 0, FATAL, module_path ? module_path : L"");
    return nullptr;
  }
  // Each caller gets its own reference and must release it; one left unreleased keeps the module
  // loaded at shutdown.
  it->second.enumerator->add_ref();
  return it->second.enumerator;
}

bool s_wirehub::is_module_loaded(const wchar_t* module_path) {
  return m_modules.count(module_path ? module_path : L"") != 0;
}

i_link* s_wirehub::get_link(const wchar_t* link_id) {
  const std::wstring id = link_id ? link_id : L"";
  {
    std::lock_guard<std::mutex> lock(m_links_lock);
    const auto it = m_links.find(id);
    if (it != m_links.end()) {
      it->second.link->add_ref();
      return it->second.link;
    }
  }
  log_f(L"Cannot find link by id: '%s'", L"", 0, ERROR, id.c_str());
  return nullptr;
}

bool s_wirehub::has_link(const wchar_t* link_id) {
  std::lock_guard<std::mutex> lock(m_links_lock);
  return m_links.count(link_id ? link_id : L"") != 0;
}

bool s_wirehub::add_link(i_link_enumerator* enumerator, const s_link_entry* entry) {
  if (!entry)
    return false;
  // This check spares creating a link for a taken id; the lock is not held between it and the
  // insert, so try_emplace checks again.
  if (has_link(entry->id.c_str())) {
    log_f(L"Link is yet present: '%s'", L"", 0, ERROR, entry->id.c_str());
    return false;
  }
  if (!enumerator) {
    log_f(L"Null enumerator: '%x'", L"", 0, FATAL, 0u);
    return false;
  }
  i_link* link = enumerator->create_link();
  if (!link) {
    log_f(L"Cannot create link: '%s'", L"", 0, ERROR, entry->id.c_str());
    return false;
  }
  // Configured before the lock is taken, so a slow configure does not block devices looking up
  // other links.
  link->configure(entry);
  bool stored;
  {
    std::lock_guard<std::mutex> lock(m_links_lock);
    stored = m_links.try_emplace(entry->id, s_link_record{enumerator, link}).second;
  }
  if (!stored) {
    // Another thread added the same id meanwhile.
    log_f(L"Link is yet present: '%s'", L"", 0, ERROR, entry->id.c_str());
    link->release();
  }
  return stored;
}

void s_wirehub::remove_link(const wchar_t* link_id) {
  const std::wstring id = link_id ? link_id : L"";
  i_link* link = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_links_lock);
    const auto it = m_links.find(id);
    if (it != m_links.end()) {
      link = it->second.link;
      m_links.erase(it);
    }
  }
  // The link is released only after it has left the table and the lock is dropped, since release
  // may close it.
  if (!link) {
    log_f(L"Link is not present: '%s'", L"", 0, ERROR, id.c_str());
    return;
  }
  link->release();
}

bool s_wirehub::get_param(const wchar_t* module_path, const wchar_t* name, s_variant* value) {
  const auto it = m_modules.find(module_path ? module_path : L"");
  return it != m_modules.end() && it->second.enumerator->get_param(name, value);
}

void s_wirehub::release_links() {
  std::unordered_map<std::wstring, s_link_record> links;
  {
    std::lock_guard<std::mutex> lock(m_links_lock);
    // Swapping empties the table first, so no lookup can hand out a link that is being released.
    links.swap(m_links);
  }
  for (auto& [id, record] : links) {
    const int32_t left = record.link->release();
    // release returns the references still held; above zero means some holder kept the link, so
    // its enumerator's module is marked to stay loaded.
    if (left > 0) {
      log_f(L"Leak link: '%s', cnt ref: '%d'", L"", 0, FATAL, id.c_str(), int(left));
      ++m_leaked_links[record.enumerator];
    }
  }
}

void s_wirehub::unload_modules() {
  for (auto& [path, module] : m_modules) {
    const unsigned handle = module.library->handle_text();
    const int32_t count = module.enumerator->ref_count();
    // For example, a device that kept an enumerator from get_enumerator leaves the count at 2: the
    // module is then neither finished with done_link nor closed.
    const bool leaked = count != 1 || m_leaked_links.count(module.enumerator);
    if (count != 1)
      log_f(L"Leak module: '%x', cnt ref: '%d'", L"", 0, FATAL, handle, int(count));
    module.enumerator->release();
    if (leaked) {
      // Its enumerator or links still run code of the module, which must
      // stay mapped for the rest of the process.
      log_f(L"Library kept loaded: '%s'", L"", 0, FATAL, path.c_str());
      module.library->keep_loaded();
      continue;
    }
    if (module.done)
      module.done();
    module.library->close();
    log_f(L"Unloaded library: '%x'", L"", 0, TRACE, handle);
  }
  m_modules.clear();
}

i_wirehub* create_wirehub() {
  // The modules lie beside this library, in the program folder's links/.
  static const int anchor = 0;
  // Returns null when allocation fails; the address of the static anchor locates the folder of
  // this library.
  return new (std::nothrow) s_wirehub(s_platform::module_folder(&anchor));
}

} // namespace s_core::s_io
