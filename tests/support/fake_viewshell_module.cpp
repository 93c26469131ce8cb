// The stand-in application library for host tests: the hosts' exports of
// the application library, over the fake application object. The journal
// goes to the file named by KVR_FAKE_VIEWSHELL_JOURNAL (appended, one line
// a call, flushed at once so a test reads it while the host runs); the
// options come from KVR_FAKE_VIEWSHELL_OPTIONS.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tests/support/fake_viewshell.h"

namespace s_core {
namespace {

void append_to_journal(const std::string& line) {
  const char* path = std::getenv("KVR_FAKE_VIEWSHELL_JOURNAL");
  if (!path || !*path)
    return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fputs((line + "\n").c_str(), file);
    std::fclose(file);
  }
}

} // namespace

i_viewshell* create_proxy_module(const wchar_t* module_folder) {
  const char* text = std::getenv("KVR_FAKE_VIEWSHELL_OPTIONS");
  const s_test::s_fake_viewshell_options options = s_test::parse_fake_viewshell_options(text ? text : "");
  if (options.fail_create) {
    append_to_journal("create refused");
    return nullptr;
  }
  return new s_test::s_fake_viewshell(module_folder ? module_folder : L"", options, append_to_journal);
}

void release_proxy_module(i_viewshell* app) {
  if (app)
    app->release();
}

} // namespace s_core
