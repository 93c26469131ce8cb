// The configuration utility.
#include "rigtune/ui/rigtune_app.h"

wxIMPLEMENT_APP(s_core::s_rigtune::s_rigtune_app);
