#pragma once
#include <memory>
#include <string>

#include "hosts/interlock/installation_lock.h"
#include "platform/mailslot.h"
#include "shared/s_result.h"

// The display program and the configuration utility never run together, nor
// two copies of either, for one installation: each holds a lock of its own
// (machine-wide, whoever runs it; see s_installation_lock) for its whole life
// and checks both before it starts. Each also holds a named slot for
// messages, named after the installation ("kvr700_main-<token>", see
// installation_name), which the check makes only while it holds the
// program's lock. Two installations never meet.
namespace s_core::s_interlock {

// The lock files' names, and the slots' names before the installation's token.
extern const wchar_t* const main_slot_name;         // held by the display program
extern const wchar_t* const configurator_slot_name; // held by the configuration utility

// The check itself runs under a third lock file, so two programs starting
// at once never see each other half-way.
extern const wchar_t* const start_lock_name;

// Holds the slot; the slot goes with the process (a crash included). On
// failure `result` gets 'CCRA' and the system error number.
std::unique_ptr<s_platform::s_mailslot> create_instance_mailslot(const wchar_t* name, s_result* result);
bool instance_mailslot_exists(const wchar_t* name);

enum class e_program { display, configurator };

struct s_start_check {
  bool may_start = false;
  std::wstring message; // the box text when it may not start
  std::unique_ptr<s_installation_lock> lock;
  std::unique_ptr<s_platform::s_mailslot> slot;
};

// The three start-up steps for the installation in `program_folder`: the
// own program running, the other program running, then take the own lock
// and slot, which the result holds for the process's life.
s_start_check check_start(e_program program, const std::wstring& program_folder);

} // namespace s_core::s_interlock
