#include "hosts/interlock/instance_check.h"

#include "platform/wformat.h"
#include "shared/fourcc.h"

namespace s_core::s_interlock {

const wchar_t* const main_slot_name = L"kvr700_main";
const wchar_t* const configurator_slot_name = L"kvr700_configurator";

std::unique_ptr<s_platform::s_mailslot> create_instance_mailslot(const wchar_t* name, s_result* result) {
  auto slot = std::make_unique<s_platform::s_mailslot>();
  if (slot->create(name ? name : L""))
    return slot;
  if (result) {
    result->code = fourcc("CCRA");
    result->detail = slot->error();
  }
  return nullptr;
}

bool instance_mailslot_exists(const wchar_t* name) { return name && s_platform::mailslot_exists(name); }

s_start_check check_start(e_program program) {
  const bool display = program == e_program::display;
  const wchar_t* own = display ? main_slot_name : configurator_slot_name;
  const wchar_t* other = display ? configurator_slot_name : main_slot_name;
  s_start_check check;
  if (instance_mailslot_exists(own)) {
    check.message = display ? L"Sounder application already runned!" : L"Verader adudidodudor already runned!";
    return check;
  }
  if (instance_mailslot_exists(other)) {
    check.message = display ? L"Verader adudidodudor runned!\nYou should exit from Verader adudidodudor!"
                            : L"Sounder application runned!\nYou should exit from Sounder application!";
    return check;
  }
  s_result result;
  check.slot = create_instance_mailslot(own, &result);
  if (!check.slot) {
    check.message = s_platform::format_wide(
        1023,
        display ? L"Cannot run Sounder application, Checker error:'%d':'%d'"
                : L"Cannot run Verader adudidodudor, Checker error:'%d':'%d'",
        int32_t(result.code), result.detail);
    return check;
  }
  check.may_start = true;
  return check;
}

}  // namespace s_core::s_interlock
