#pragma once
#include "platform/wxdialogs/dialog_view.h"

// The utility's pages and dialogs are written in the dialog framework's
// terms (views, logic, runner, message boxes) as if they were their own.
namespace s_core::s_rigtune {
using namespace s_core::s_dialogs;
}
