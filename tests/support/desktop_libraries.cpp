// What the sanitizers report of the desktop libraries that windowed tests
// load (GTK and what it builds on), which are not built with them: caches
// kept for the life of the process (fonts, the session bus, type
// registries) and their own thread handling. A report whose stack passes
// through them is dropped; the code under test is checked all the same.
namespace {

#define DESKTOP_LIBRARIES(kind)                                                                              \
  kind ":libfontconfig.so\n" kind ":libdbus-1.so\n" kind ":libglib-2.0.so\n" kind                            \
       ":libgobject-2.0.so\n" kind ":libgio-2.0.so\n" kind ":libgtk-3.so\n" kind ":libgdk-3.so\n" kind       \
       ":libpango-1.0.so\n" kind ":libpangoft2-1.0.so\n" kind ":libcairo.so\n" kind ":libX11.so\n" kind      \
       ":libXext.so\n"

} // namespace

extern "C" const char* __lsan_default_suppressions() {
  return DESKTOP_LIBRARIES("leak");
}

extern "C" const char* __tsan_default_suppressions() {
  return DESKTOP_LIBRARIES("race") DESKTOP_LIBRARIES("mutex");
}
