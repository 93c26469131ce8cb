// What the sanitizers report of the desktop libraries that GUI tests load
// (GTK and what it builds on, and Mesa's GL under the X server), which are
// not built with them: caches kept for the life of the process (fonts, the
// session bus, type registries, the GL driver's screens) and their own
// thread handling. A report whose stack passes through them is dropped; the
// programs' own threads are checked without them by the suites that load no
// desktop library.
namespace {

#define DESKTOP_LIBRARIES(kind)                                                                              \
  kind ":libfontconfig.so\n" kind ":libdbus-1.so\n" kind ":libglib-2.0.so\n" kind                            \
       ":libgobject-2.0.so\n" kind ":libgio-2.0.so\n" kind ":libgtk-3.so\n" kind ":libgdk-3.so\n" kind       \
       ":libpango-1.0.so\n" kind ":libpangoft2-1.0.so\n" kind ":libcairo.so\n" kind ":libX11.so\n" kind      \
       ":libXext.so\n" kind ":libGLX_mesa.so\n" kind ":swrast_dri.so\n" kind ":libglapi.so\n" kind           \
       ":libLLVM\n"

} // namespace

extern "C" const char* __lsan_default_suppressions() {
  return DESKTOP_LIBRARIES("leak");
}

extern "C" const char* __tsan_default_suppressions() {
  return DESKTOP_LIBRARIES("race") DESKTOP_LIBRARIES("mutex");
}
