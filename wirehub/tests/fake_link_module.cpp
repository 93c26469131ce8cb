// A link module for the link controller's tests. One source, several
// modules: the FAKE_* definitions choose how this one misbehaves. It reports
// what happens to it through the process log, which the tests read.
#include <string>

#include "shared/i_link.h"
#include "shared/link_module.h"
#include "shared/s_logger.h"
#include "shared/s_variant.h"

using namespace s_core;
using namespace s_core::s_io;

namespace {

void say(const std::wstring& text) {
  s_logger::log_s(text.c_str(), L"", 0, s_logger::INFO);
}

class fake_link final : public i_link {
public:
  // Logging the id lets a test tell which link was destroyed and when.
  ~fake_link() override { say(L"fake link destroyed: " + m_entry.id); }
  s_guid* get_type_guid(s_guid* guid) override { return guid; }
  // Copies the entry, so get_entry keeps answering after the caller's entry is gone.
  void configure(const s_link_entry* entry) override { m_entry = *entry; }
  bool open(unsigned flags) override { return false; }
  void close() override {}
  int write(const unsigned char*, unsigned) override { return 0; }
  s_recieve_delegate* get_delegate() override { return nullptr; }
  bool is_open() override { return false; }
  unsigned get_flags() override { return 0; }
  const s_link_entry* get_entry() override { return &m_entry; }
  bool set_param(const wchar_t*, const wchar_t*) override { return false; }
  void set_flags(unsigned) override {}

private:
  s_link_entry m_entry;
};

class fake_enumerator final : public i_link_enumerator {
public:
  ~fake_enumerator() override { say(L"fake enumerator destroyed"); }
  void enumerate(i_link_enumerator_listener*) override {}
  // Each call makes a new, unconfigured link.
  i_link* create_link() override { return new fake_link(); }
  // Only "interface" is answered; for any other name the value is left untouched and false tells
  // the caller so.
  bool get_param(const wchar_t* name, s_variant* value) override {
    if (std::wstring(name) != L"interface")
      return false;
    value->set_wstring(L"fake interface");
    return true;
  }
  const wchar_t* get_name() override { return L"FAKE"; }
};

} // namespace

// Logs before choosing the result, so the init-fails build still shows that initialisation was
// attempted.
KVR_LINK_EXPORT bool init_link() {
  say(L"fake init_link");
#ifdef FAKE_INIT_FAILS
  return false;
#else
  return true;
#endif
}

// Only logs, so the tests can count how often a module was wound down.
KVR_LINK_EXPORT void done_link() {
  say(L"fake done_link");
}

#ifndef FAKE_NO_ENUMERATOR
// FAKE_NO_ENUMERATOR leaves this export out altogether, while FAKE_NULL_ENUMERATOR keeps it but
// returns null, giving two distinct refusals.
KVR_LINK_EXPORT i_link_enumerator* create_link_enumerator() {
#ifdef FAKE_NULL_ENUMERATOR
  return nullptr;
#else
  return new fake_enumerator();
#endif
}
#endif
