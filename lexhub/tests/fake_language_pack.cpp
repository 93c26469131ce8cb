// A language pack for the language controller's tests. One source, several
// modules: the FAKE_* definitions choose how this one misbehaves. It reports
// the end of its object through the process log, which the tests read.
#include "shared/language_module.h"
#include "shared/s_logger.h"

using namespace s_core::s_resources;

namespace {

class fake_language final : public i_language {
public:
  ~fake_language() override {
    s_core::s_logger::log_s(L"fake language destroyed", L"", 0, s_core::s_logger::INFO);
  }
  const wchar_t* get_text(const char*) override { return L"fake text"; }
};

} // namespace

#ifndef FAKE_NO_TITLE
KVR_LANGUAGE_EXPORT const wchar_t* get_language_title() {
  return L"Fake";
}
#endif

#ifndef FAKE_NO_FACTORY
KVR_LANGUAGE_EXPORT i_language* create_language_object() {
#ifdef FAKE_NULL_OBJECT
  return nullptr;
#else
  return new fake_language();
#endif
}
#endif
