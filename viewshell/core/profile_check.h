#pragma once
#include "viewshell/core/s_profile_settings.h"

namespace s_core {

// Puts every value of a loaded record that lies outside what the operator can
// set back to its default, with one WARNING line each, so that a damaged or
// foreign profile never reaches a transceiver or a panel with a value they
// do not know. Fields that are never applied from a loaded record (reserved
// ones and the second main-view copy) are left as read.
void check_profile_settings(s_profile_settings& record);

} // namespace s_core
