// A component for the registration tests. Its DllRegisterServer (DllUnregisterServer)
// adds a line to the marker "<its file>.registered" ("<its file>.unregistered") holding
// the working folder of the call, so that a second call shows, and returns 0. Built in
// variants:
//   COMPONENT_DELAY_MS  waits so long before it writes the marker;
//   COMPONENT_FAILS     writes nothing and returns a failure (E_FAIL);
//   COMPONENT_NO_ENTRY  exports neither entry point.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#ifndef COMPONENT_NO_ENTRY
namespace {

constexpr std::int32_t kFailed = std::int32_t(0x80004005u);

std::int32_t WriteMarker(const char* suffix, const void* self) {
#ifdef COMPONENT_DELAY_MS
  std::this_thread::sleep_for(std::chrono::milliseconds(COMPONENT_DELAY_MS));
#endif
#ifdef COMPONENT_FAILS
  (void)suffix;
  (void)self;
  return kFailed;
#else
  Dl_info info{};
  if (!dladdr(self, &info) || !info.dli_fname) return kFailed;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return kFailed;
  std::ofstream marker(std::string(info.dli_fname) + suffix, std::ios::app);
  marker << cwd << '\n';
  return marker ? 0 : kFailed;
#endif
}

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t DllRegisterServer() {
  return WriteMarker(".registered", reinterpret_cast<const void*>(&DllRegisterServer));
}

extern "C" __attribute__((visibility("default"))) std::int32_t DllUnregisterServer() {
  return WriteMarker(".unregistered", reinterpret_cast<const void*>(&DllUnregisterServer));
}
#else
extern "C" __attribute__((visibility("default"))) std::int32_t SomethingElse() { return 0; }
#endif
