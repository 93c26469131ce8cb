/*
 * Decides whether the display program or the configuration utility may start for one installation
 * folder. check_start picks a text set by program and takes a waiting start lock, so that
 * concurrent checks run one after another. Under it, it takes the program's own lock without
 * waiting, then briefly the other program's, and last creates the program's message slot named
 * after the installation. Any failure returns only a message, while success hands the own lock and
 * the slot to the result.
 */
#include "hosts/interlock/instance_check.h"

#include "hosts/interlock/lock_places.h"
#include <cerrno>
#include <cstring>

#include "platform/utf16.h"
#include "platform/wformat.h"
#include "shared/fourcc.h"

namespace s_core::s_interlock {

// Each name is also the base of a lock file's name, such as kvr700_main.lock beside the program,
// and of a slot name with the token appended.
const wchar_t* const main_slot_name = L"kvr700_main";
const wchar_t* const configurator_slot_name = L"kvr700_configurator";
const wchar_t* const start_lock_name = L"kvr700_start";

namespace {

// One program's view: own is the lock and slot base it holds, other the one it must find free.
struct s_texts {
  const wchar_t* own;
  const wchar_t* other;
  const wchar_t* already_running;
  const wchar_t* other_running;
  const wchar_t* cannot_run;
};

// The box of a second copy says what to do after the system's own line.
const s_texts display_texts{
    main_slot_name, configurator_slot_name,
    L"Sounder application already runned!\nThe display program of this installation is running already: use "
    L"its window, or end it (Alt+x) before starting it again.",
    L"Verader adudidodudor runned!\nYou should exit from Verader adudidodudor!",
    L"Cannot run Sounder application, Checker error:'%d':'%d'"};
const s_texts configurator_texts{
    configurator_slot_name, main_slot_name,
    L"Verader adudidodudor already runned!\nThe configuration utility of this installation is running "
    L"already: use its window, or end it (OK or Cancel) before starting it again.",
    L"Sounder application runned!\nYou should exit from Sounder application!",
    L"Cannot run Verader adudidodudor, Checker error:'%d':'%d'"};

// The error box, with a line that says what failed when it is known.
std::wstring cannot_run(const s_texts& texts, int error, const std::wstring& reason) {
  // With error 13 the text ends "Checker error:'1128485441':'13'", the first number being 'CCRA'
  // as int32_t.
  std::wstring text = s_platform::format_wide(1023, texts.cannot_run, int32_t(fourcc("CCRA")), error);
  if (!reason.empty())
    text += L"\n" + reason;
  return text;
}

std::wstring lock_reason(const s_installation_lock& lock) {
  return s_platform::from_utf8("Cannot lock '" + lock.path() + "': " + std::strerror(lock.error()));
}

} // namespace

std::unique_ptr<s_platform::s_mailslot> create_instance_mailslot(const wchar_t* name, s_result* result) {
  auto slot = std::make_unique<s_platform::s_mailslot>();
  if (slot->create(name ? name : L""))
    return slot;
  // result may be null when the caller needs only the slot.
  if (result) {
    result->code = fourcc("CCRA");
    result->detail = slot->error();
  }
  return nullptr;
}

bool instance_mailslot_exists(const wchar_t* name) {
  return name && s_platform::mailslot_exists(name);
}

s_start_check check_start(e_program program, const std::wstring& program_folder) {
  const s_texts& texts = program == e_program::display ? display_texts : configurator_texts;
  s_start_check check;
  s_installation_lock gate;
  // Waits, so a check started at the same moment stops here until the first one's gate is gone.
  if (!gate.take(program_folder, start_lock_name, true)) {
    check.message = cannot_run(texts, gate.error(), lock_reason(gate));
    return check;
  }
  auto own = std::make_unique<s_installation_lock>();
  if (!own->take(program_folder, texts.own, false)) {
    // EWOULDBLOCK is read as another copy holding the lock; any other error gets the error box
    // with path and system text.
    check.message = own->error() == EWOULDBLOCK ? std::wstring(texts.already_running)
                                                : cannot_run(texts, own->error(), lock_reason(*own));
    return check;
  }
  // Under the gate nobody else is checking, so holding the other program's
  // lock for a moment misleads no one.
  s_installation_lock other;
  if (!other.take(program_folder, texts.other, false)) {
    check.message = other.error() == EWOULDBLOCK ? std::wstring(texts.other_running)
                                                 : cannot_run(texts, other.error(), lock_reason(other));
    return check;
  }
  // Only whether the other program holds it matters; keeping it would refuse that program's own
  // later check.
  other.release();
  // A stale slot of a crashed run is replaced here, under the own lock.
  s_result result;
  check.slot = create_instance_mailslot(installation_name(texts.own, program_folder).c_str(), &result);
  if (!check.slot) {
    check.message = cannot_run(texts, result.detail, s_platform::mailslot_folder_problem());
    return check;
  }
  // Moved into the result only now, so every earlier return leaves it with the function's locals.
  check.lock = std::move(own);
  check.may_start = true;
  return check;
}

} // namespace s_core::s_interlock
