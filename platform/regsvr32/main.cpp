// "regsvr32": registers a component. `regsvr32 [/s] [/u] FILE` loads FILE (a path; a bare
// name is taken from the working folder, never from the library search path) as a
// shared object and calls its exported `DllRegisterServer`, or `DllUnregisterServer`
// with "/u": a C function without arguments that returns a 32-bit result, negative on
// failure. The options may be written in either case and with "-" for "/". Without "/s"
// it says on standard error what happened. Exit codes: 0 done, 1 wrong arguments, 3 the
// file cannot be loaded, 4 it has no such entry point, 5 the call failed.
#include <dlfcn.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

enum ExitCode { kDone = 0, kArguments = 1, kCannotLoad = 3, kNoEntryPoint = 4, kCallFailed = 5 };

struct Options {
  bool silent = false;
  bool unregister = false;
  std::vector<std::string> files;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string lowered = a;
    for (char& c : lowered) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lowered == "/s" || lowered == "-s") {
      o.silent = true;
    } else if (lowered == "/u" || lowered == "-u") {
      o.unregister = true;
    } else {
      o.files.push_back(a);
    }
  }
  return o;
}

int Register(const Options& o) {
  const std::string& file = o.files.front();
  const char* entry = o.unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto say = [&o](const std::string& text) {
    if (!o.silent) std::fprintf(stderr, "%s\n", text.c_str());
  };
  const std::string path = file.find('/') == std::string::npos ? "./" + file : file;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    say("LoadLibrary(\"" + file + "\") failed - " + (why ? why : "unknown error"));
    return kCannotLoad;
  }
  using Entry = std::int32_t (*)();
  auto call = reinterpret_cast<Entry>(dlsym(module, entry));
  if (!call) {
    say("The module \"" + file + "\" was loaded but the entry-point " + entry + " was not found.");
    dlclose(module);
    return kNoEntryPoint;
  }
  const std::int32_t result = call();
  dlclose(module);
  if (result < 0) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
    say("The module \"" + file + "\" was loaded but the call to " + entry + " failed with error code " + code + ".");
    return kCallFailed;
  }
  say(std::string(entry) + " in " + file + " succeeded.");
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  if (o.files.size() != 1) {
    if (!o.silent) std::fprintf(stderr, "usage: regsvr32 [/s] [/u] FILE\n");
    return kArguments;
  }
  return Register(o);
}
