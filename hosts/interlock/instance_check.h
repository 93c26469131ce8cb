#pragma once
#include <memory>
#include <string>

#include "platform/mailslot.h"
#include "shared/s_result.h"

// The display program and the configuration utility never run together, nor
// two copies of either: each holds a named slot for its whole life and checks
// both names before it starts.
namespace s_core::s_interlock {

extern const wchar_t* const main_slot_name;          // held by the display program
extern const wchar_t* const configurator_slot_name;  // held by the configuration utility

// Holds the slot; the slot goes with the process (a crash included).
std::unique_ptr<s_platform::s_mailslot> create_instance_mailslot(const wchar_t* name, s_result* result);
bool instance_mailslot_exists(const wchar_t* name);

enum class e_program { display, configurator };

struct s_start_check {
  bool may_start = false;
  std::wstring message;  // the box text when it may not start
  std::unique_ptr<s_platform::s_mailslot> slot;
};

// The three start-up steps: own slot taken, the other program's slot taken,
// then take the own slot.
s_start_check check_start(e_program program);

}  // namespace s_core::s_interlock
