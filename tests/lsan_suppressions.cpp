// Leak reports to ignore in sanitizer builds: allocations that third-party libraries keep
// until the process ends. Link this file into a test that uses Qt's fonts.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
  // fontconfig's configuration cache, made when Qt first looks up a font; the D-Bus
  // connection data that Qt's X11 platform opens and keeps.
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}
