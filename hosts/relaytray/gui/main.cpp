#include "hosts/relaytray/gui/proxy_kvr_app.h"

wxIMPLEMENT_APP(CProxyKVRApp);
