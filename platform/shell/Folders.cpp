#include "platform/shell/Folders.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace shell {
namespace {

namespace fs = std::filesystem;

struct TempState {
  std::mutex mutex;
  std::string path;  // with the trailing "/"
  pid_t owner = 0;   // the process that made it: a forked child neither shares nor removes it
  bool exitHookInstalled = false;
};

TempState& Temp() {
  static TempState* state = new TempState;  // outlives every static destructor and the exit hook
  return *state;
}

void RemoveLocked(TempState& t) {
  if (t.path.empty()) return;
  if (t.owner == ::getpid()) {
    std::error_code ec;
    fs::remove_all(fs::path(t.path), ec);
  }
  t.path.clear();
}

void RemoveAtExit() { RemovePrivateTempFolder(); }

std::string SystemTempRoot() {
  const char* env = std::getenv("TMPDIR");
  std::string root = (env != nullptr && *env != '\0') ? env : "/tmp";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

}  // namespace

std::string ProgramFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

std::string PrivateTempFolder() {
  TempState& t = Temp();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (!t.path.empty() && t.owner == ::getpid()) return t.path;
  t.path.clear();
  std::string pattern = SystemTempRoot() + "/kestrava-" + std::to_string(::getpid()) + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};  // mkdtemp makes it with mode 0700
  t.path = pattern + "/";
  t.owner = ::getpid();
  if (!t.exitHookInstalled) t.exitHookInstalled = std::atexit(RemoveAtExit) == 0;
  return t.path;
}

void RemovePrivateTempFolder() {
  TempState& t = Temp();
  std::lock_guard<std::mutex> lock(t.mutex);
  RemoveLocked(t);
}

}  // namespace shell
