// Leak reports to ignore in sanitizer builds: allocations that third-party libraries keep
// until the process ends. Link this file into a test that uses Qt's fonts.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
  // fontconfig's configuration cache, made when Qt first looks up a font.
  return "leak:libfontconfig.so\n";
}
