#include "platform/shell/Folders.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace shell {
namespace {

namespace fs = std::filesystem;

// Made inside a folder once its process holds the folder's lock: a folder with it whose
// lock is free has lost its process.
constexpr const char* kLockedMark = ".locked";
constexpr const char* kPrefix = "kestrava-";

struct TempState {
  std::mutex mutex;
  std::string path;  // with the trailing "/"
  pid_t owner = 0;   // the process that made it: a forked child neither shares nor removes it
  int lock = -1;     // the folder, opened and locked for the life of the process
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
    if (t.lock >= 0) ::close(t.lock);
  }
  t.path.clear();
  t.lock = -1;
}

// Locks the new folder for the life of the process (the descriptor is not inherited by
// programs it starts), then marks it. Waits for a sweep of another process that is looking
// at the folder at this moment; a sweep never waits.
int LockFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  int r;
  while ((r = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  const int mark = r == 0 ? ::openat(fd, kLockedMark, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
  if (mark < 0) {
    ::close(fd);
    return -1;
  }
  ::close(mark);
  return fd;
}

// The process number in "kestrava-<pid>-XXXXXX"; 0 when the name is not of that form.
pid_t NamedProcess(const std::string& name) {
  if (name.rfind(kPrefix, 0) != 0) return 0;
  const std::size_t digits = std::strlen(kPrefix);
  const std::size_t dash = name.find('-', digits);
  if (dash == std::string::npos || dash == digits || dash > digits + 9 || name.size() != dash + 7) return 0;
  pid_t pid = 0;
  for (std::size_t i = digits; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// Whether the folder `name` under `root` is this user's and has lost its process; removes
// it then, holding its lock meanwhile so that no other sweep works on it at the same time.
bool RemoveIfStale(int root, const std::string& rootPath, const std::string& name) {
  const pid_t pid = NamedProcess(name);
  if (pid <= 0) return false;
  const int fd = ::openat(root, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool stale = ::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (stale) {
    struct stat mark {};
    const bool marked = ::fstatat(fd, kLockedMark, &mark, AT_SYMLINK_NOFOLLOW) == 0;
    // Unmarked: made before locks were taken, or its process is still between making and
    // locking it; then only a process that no longer exists lets it go.
    stale = marked || !ProcessRuns(pid);
  }
  if (stale) {
    std::error_code ec;
    fs::remove_all(fs::path(rootPath) / name, ec);
    stale = !ec;
  }
  ::close(fd);
  return stale;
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
  t.lock = LockFolder(pattern);
  if (!t.exitHookInstalled) t.exitHookInstalled = std::atexit(RemoveAtExit) == 0;
  return t.path;
}

void RemovePrivateTempFolder() {
  TempState& t = Temp();
  std::lock_guard<std::mutex> lock(t.mutex);
  RemoveLocked(t);
}

int RemoveStaleTempFolders() {
  const std::string rootPath = SystemTempRoot();
  const int root = ::open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return 0;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(rootPath, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (NamedProcess(name) > 0) names.push_back(std::move(name));
  }
  int removed = 0;
  for (const std::string& name : names) removed += RemoveIfStale(root, rootPath, name) ? 1 : 0;
  ::close(root);
  return removed;
}

}  // namespace shell
