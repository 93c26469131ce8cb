/*
 * Test doubles for the main controller's `s_services` that record every factory call, operation
 * and destruction as strings in one shared `s_journal::entries` list, in the order they happen. A
 * test lists step names in `failing` to make that factory return null or that operation return
 * false. The factories also store what they made, so operations can tell whether the controller
 * passed the same object back. The fake device controller holds fake devices and calls the
 * controller back for each. Its last release can throw to stand for a device held elsewhere.
 */
#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "main/s_main.h"
#include "platform/utf16.h"
#include "shared/i_config.h"
#include "shared/i_device.h"
#include "shared/i_lang_controller.h"
#include "shared/i_unitmaster.h"
#include "shared/i_wirehub.h"
#include "tests/support/fake_theme_mgr.h"
#include "tests/support/null_profile.h"
#include "tests/support/null_store.h"
#include "tests/support/recording_surface.h"
#include "unitmaster/s_unitmaster_exeption.h"

namespace s_core::s_test {

// Services for the main controller that write what is done to them, their
// creation and their destruction into one journal, so a test reads the
// controller's whole start-up and shutdown as one list. A step named in
// `failing` fails (a factory gives null, an operation false).
class s_journal {
public:
  // Every step, in the order it happened, including "~name" destruction entries.
  std::vector<std::string> entries;
  // Exact entry strings; a marked entry such as "initialize_io (another object)" no longer matches
  // its plain name.
  std::set<std::string> failing;
  // Returned by the fake configuration's `get_try_fbo`, then seen as "try_use_fbo 1" or
  // "try_use_fbo 0".
  bool try_fbo = false;
  bool change_syscolors = true;
  // The device controller's release reports a device still held elsewhere.
  bool leak_devices = false;
  // Read when the device controller is created, so a test changes it before `init_modules`.
  std::vector<std::wstring> device_ids{L"D1", L"D2"};

  // What the factories made (owned by the controller).
  i_config* config = nullptr;
  // Set by each factory call, to null when that step fails; these pointers hold no reference.
  s_graph::i_double_buffer* surface = nullptr;
  s_proto::i_storage_packets* storage = nullptr;
  i_profile* profile = nullptr;
  s_resources::i_lang_controller* languages = nullptr;
  s_resources::i_theme_mgr* themes = nullptr;
  s_devices::i_unitmaster* units = nullptr;
  s_io::i_wirehub* links = nullptr;

  // Writes the entry; false when the step is to fail.
  bool note(const std::string& entry) {
    entries.push_back(entry);
    // E.g. failing {"create_storage"}: the entry is still written, then false makes the factory
    // return null and `init` stops there.
    return !failing.count(entry);
  }
  // The entry, marked when the object passed is not the one expected.
  template <class T, class U> bool note(const std::string& entry, T* passed, U* expected) {
    // Compares addresses only; the marked text is what makes a wrong object visible in the list.
    return note(passed == expected ? entry : entry + " (another object)");
  }

  s_main::s_services services();
};

namespace s_journal_fakes {

// Writes "~name" when destroyed.
template <class T> class tpl_journaled : public T {
public:
  template <class... A>
  tpl_journaled(s_journal& journal, std::string name, A&&... args)
      : T(std::forward<A>(args)...), m_journal(journal), m_name(std::move(name)) {}
  // Runs before the base destructor, so "~lexhub" is written before the language controller
  // releases its language.
  ~tpl_journaled() override { m_journal.entries.push_back("~" + m_name); }

protected:
  s_journal& m_journal;

private:
  std::string m_name;
};

class s_config : public i_config {
public:
  explicit s_config(s_journal& journal) : m_journal(journal) {}
  bool load_configuration(const wchar_t* file) override {
    // A null file name is written as "load_configuration (null)".
    return m_journal.note("load_configuration " + s_platform::to_utf8(file ? file : L"(null)"));
  }
  bool save_configuration(const wchar_t*) override { return m_journal.note("save_configuration"); }
  bool initialize_devices(s_devices::i_unitmaster* units) override {
    return m_journal.note("initialize_devices", units, m_journal.units);
  }
  bool initialize_io(s_io::i_wirehub* links) override {
    return m_journal.note("initialize_io", links, m_journal.links);
  }
  bool initialize_languages(s_resources::i_lang_controller* languages) override {
    return m_journal.note("initialize_languages", languages, m_journal.languages);
  }
  bool initialise_profile(i_profile* profile) override {
    return m_journal.note("initialise_profile", profile, m_journal.profile);
  }
  bool initialize_theme(s_resources::i_theme_mgr* themes) override {
    return m_journal.note("initialize_theme", themes, m_journal.themes);
  }
  bool apply_screen(i_window* window) override {
    return m_journal.note(window ? "apply_screen window" : "apply_screen null");
  }
  const wchar_t* get_userdata_path() override { return L""; }
  bool get_try_fbo() override {
    // The entry is written, but its result is ignored, so naming this step in `failing` changes
    // nothing.
    m_journal.note("get_try_fbo");
    return m_journal.try_fbo;
  }
  bool get_change_syscolors() override {
    m_journal.note("get_change_syscolors");
    return m_journal.change_syscolors;
  }

private:
  s_journal& m_journal;
};

class s_language final : public s_resources::i_language {
public:
  // The same text for any key.
  const wchar_t* get_text(const char*) override { return L"Not finded"; }
};

class s_languages : public s_resources::i_lang_controller {
public:
  ~s_languages() override { safe_release(m_language); }
  bool load(const wchar_t*) override { return true; }
  s_resources::i_language* get_language() override {
    // The caller gets its own reference, which the main controller passes on unchanged.
    m_language->add_ref();
    return m_language;
  }
  // No added reference, for tests that only compare pointers.
  s_resources::i_language* language() { return m_language; }

private:
  s_resources::i_language* m_language = new s_language;
};

// A device that writes its store and ticks into the journal.
class s_device final : public s_devices::i_device {
public:
  s_device(s_journal& journal, std::wstring id) : m_journal(journal), m_id(std::move(id)) {}
  const std::wstring& id() const { return m_id; }

  void bind_links(s_io::i_wirehub*) override {}
  void set_storage(s_proto::i_storage_packets* storage) override {
    // Written as e.g. "D1 set_storage", marked when the store is not the one the factory made.
    m_journal.note(s_platform::to_utf8(m_id) + " set_storage", storage, m_journal.storage);
  }
  void configure(const s_device_entry*) override {}
  bool set_param(const wchar_t*, s_variant*) override { return false; }
  bool get_param(const wchar_t*, s_variant*) override { return false; }
  void set_callback(s_devices::i_callback_device_obj*) override {}
  void tick(unsigned elapsed_ms) override {
    // E.g. "D2 tick 1000" after the controller's `tick(1000)`.
    m_journal.note(s_platform::to_utf8(m_id) + " tick " + std::to_string(elapsed_ms));
  }
  void notify(const wchar_t*, s_variant*) override {}
  void apply_config() override {}

private:
  s_journal& m_journal;
  std::wstring m_id;
};

class s_units : public s_devices::i_unitmaster {
public:
  explicit s_units(s_journal& journal) : m_journal(journal) {
    // Devices are made once, in `device_ids` order, which is the order every enumeration reports
    // them.
    for (const std::wstring& id : journal.device_ids)
      m_devices.push_back(new s_device(journal, id));
  }
  ~s_units() override {
    // Each device's reference from construction is dropped here.
    for (s_device*& device : m_devices)
      safe_release(device);
  }
  bool load_module(const wchar_t*) override { return true; }
  bool is_module_loaded(const wchar_t*) override { return true; }
  s_devices::i_device* get_device(const wchar_t*) override { return nullptr; }
  void enum_devices(const wchar_t* filter, s_devices::i_device_enum* listener, int mode) override {
    // A null filter is written as "*", e.g. "enum_devices * 0" for the start-up pass.
    m_journal.note("enum_devices " + (filter ? s_platform::to_utf8(filter) : std::string("*")) + " " +
                   std::to_string(mode));
    // Every device is reported, whatever the filter, with type "FAKE" and the mode passed through.
    for (s_device* device : m_devices)
      listener->on_device(L"FAKE", device->id().c_str(), device, mode);
  }
  bool create_device(const wchar_t*, const s_device_entry*) override { return true; }
  void bind_links(s_io::i_wirehub* links) override { m_journal.note("bind_links", links, m_journal.links); }
  s_devices::i_device_tuner* create_tuner(const wchar_t*) override { return nullptr; }

protected:
  void last_release() override {
    // Read before `delete`, since the journal reference is a member of the object being destroyed.
    const bool leak = m_journal.leak_devices;
    delete this;
    // Thrown after the object is gone, so "~unitmaster" is already in the journal when the
    // exception leaves.
    if (leak)
      throw s_devices::s_unitmaster_exeption("Leak device");
  }

private:
  s_journal& m_journal;
  std::vector<s_device*> m_devices;
};

class s_links : public s_io::i_wirehub {
public:
  // Loads and adds succeed, lookups find nothing; the link controller is checked only by its
  // creation, its binding and its destruction.
  bool load_module(const wchar_t*) override { return true; }
  s_io::i_link_enumerator* get_enumerator(const wchar_t*) override { return nullptr; }
  bool is_module_loaded(const wchar_t*) override { return true; }
  s_io::i_link* get_link(const wchar_t*) override { return nullptr; }
  bool has_link(const wchar_t*) override { return false; }
  bool add_link(s_io::i_link_enumerator*, const s_link_entry*) override { return true; }
  void remove_link(const wchar_t*) override {}
  bool get_param(const wchar_t*, const wchar_t*, s_variant*) override { return false; }
};

} // namespace s_journal_fakes

inline s_main::s_services s_journal::services() {
  using namespace s_journal_fakes;
  // Each factory writes its step and, unless the step fails, makes a fake
  // that writes its destruction.
  const auto make = [this](const std::string& step, auto*& made, auto create) {
    // The step is written before anything is made, so its entry comes before the object's own
    // entries. On failure, `made` is set back to null.
    made = note(step) ? create() : nullptr;
    return made;
  };
  return {
      [this, make](const wchar_t*) {
        // The base folder is ignored; the fake configuration writes into the same journal.
        return make("create_configuration", config,
                    [&] { return new tpl_journaled<s_config>(*this, "configuration", *this); });
      },
      [this, make] {
        return make("create_double_buffer", surface,
                    [&] { return new tpl_journaled<s_recording_surface>(*this, "surface"); });
      },
      [this](bool allow) { note(allow ? "try_use_fbo 1" : "try_use_fbo 0"); },
      [this, make] {
        return make("create_storage", storage,
                    [&] { return new tpl_journaled<s_null_store>(*this, "storage"); });
      },
      [this, make] {
        return make("create_profile_object", profile,
                    [&] { return new tpl_journaled<s_null_profile>(*this, "profile"); });
      },
      [this, make] {
        return make("create_lexhub", languages,
                    [&] { return new tpl_journaled<s_languages>(*this, "lexhub"); });
      },
      [this, make](bool change_syscolors) {
        // The step name carries the flag, so failing this step means naming "create_theme_mgr 1"
        // or "create_theme_mgr 0" exactly.
        return make(change_syscolors ? "create_theme_mgr 1" : "create_theme_mgr 0", themes,
                    [&] { return new tpl_journaled<s_fake_theme_mgr>(*this, "theme_mgr"); });
      },
      [this, make] {
        // The device list is built here from `device_ids`, inside this factory call.
        return make("create_unitmaster", units,
                    [&] { return new tpl_journaled<s_units>(*this, "unitmaster", *this); });
      },
      [this, make] {
        return make("create_wirehub", links, [&] { return new tpl_journaled<s_links>(*this, "wirehub"); });
      },
  };
}

} // namespace s_core::s_test
