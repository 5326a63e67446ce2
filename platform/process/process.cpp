#include "platform/process/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace process {
namespace {

// One read call's worth; a default pipe holds 64 KiB, so a tick's drain is a few calls.
constexpr std::size_t kChunk = 64 * 1024;
// More than any pipe can hold at once: a writer as fast as the reader cannot keep the
// owner's thread in readAvailable() for long.
constexpr std::size_t kMaxPerCall = 4 * 1024 * 1024;

std::string errnoText(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// The child's standard descriptors are set up with dup2 onto 0, 1 and 2; a pipe end that
// already sits there would keep its close-on-exec flag, so keep the pipe above them.
int moveAboveStandard(int fd) {
  if (fd < 0 || fd > 2) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return moved;
}

ExitStatus statusFromWait(int st) {
  ExitStatus s;
  if (WIFEXITED(st)) {
    s.exited = true;
    s.code = WEXITSTATUS(st);
  } else if (WIFSIGNALED(st)) {
    s.signal = WTERMSIG(st);
  }
  return s;
}

// Spawn settings: own process group, no blocked or caught signals, the pipe as output.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;

  SpawnSetup(int writeFd, const std::string& workingFolder) {
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeFd, 1);
    posix_spawn_file_actions_adddup2(&actions, writeFd, 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

Child::~Child() { release(); }

std::string Child::start(const std::vector<std::string>& argv, const std::string& workingFolder) {
  if (started()) return "a child is already running";
  if (argv.empty() || argv.front().empty()) return "no program given";

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return errnoText("cannot create the output pipe", errno);
  const int readFd = moveAboveStandard(fds[0]);
  const int writeFd = moveAboveStandard(fds[1]);
  if (readFd < 0 || writeFd < 0) {
    const int err = errno;
    if (readFd >= 0) close(readFd);
    if (writeFd >= 0) close(writeFd);
    return errnoText("cannot create the output pipe", err);
  }

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  int rc;
  {
    SpawnSetup setup(writeFd, workingFolder);
    rc = posix_spawn(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ);
  }
  close(writeFd);  // the pipe then breaks when the child and all that inherited it are gone
  if (rc != 0) {
    close(readFd);
    return std::strerror(rc);
  }
  fcntl(readFd, F_SETFL, fcntl(readFd, F_GETFL) | O_NONBLOCK);

  pid_ = pid;
  readFd_ = readFd;
  outputClosed_ = false;
  exited_ = false;
  reapedElsewhere_ = false;
  status_ = {};
  outputBytes_ = 0;
  tail_.clear();
  return {};
}

std::size_t Child::readAvailable() {
  if (readFd_ < 0 || outputClosed_) return 0;
  char buf[kChunk];
  std::size_t total = 0;
  while (total < kMaxPerCall) {
    const ssize_t n = ::read(readFd_, buf, sizeof buf);
    if (n > 0) {
      const auto got = static_cast<std::size_t>(n);
      total += got;
      outputBytes_ += got;
      if (got >= kTailBytes) {
        tail_.assign(buf + got - kTailBytes, kTailBytes);
      } else {
        tail_.append(buf, got);
        if (tail_.size() > kTailBytes) tail_.erase(0, tail_.size() - kTailBytes);
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    outputClosed_ = true;  // end of file, or a read that can never succeed again
    break;
  }
  return total;
}

bool Child::hasExited() {
  if (exited_) return true;
  if (pid_ <= 0) return false;
  siginfo_t info;
  std::memset(&info, 0, sizeof info);
  int rc;
  do {
    rc = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) {  // someone else reaped it: its status is lost and its id may be reused
    exited_ = true;
    reapedElsewhere_ = true;
    return true;
  }
  if (info.si_pid == 0) return false;
  exited_ = true;
  status_ = {};
  if (info.si_code == CLD_EXITED) {
    status_.exited = true;
    status_.code = info.si_status;
  } else {
    status_.signal = info.si_status;
  }
  return true;
}

void Child::signalGroup(int sig) {
  // The child is never reaped before release(), so its id still names this group.
  if (pid_ > 0 && !reapedElsewhere_) ::kill(-pid_, sig);
}

void Child::terminate() { signalGroup(SIGTERM); }
void Child::kill() { signalGroup(SIGKILL); }

bool Child::waitForEnd(int timeoutMs) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    readAvailable();
    if (hasExited() && outputClosed_) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (left <= 0) return false;
    if (readFd_ >= 0 && !outputClosed_) {
      pollfd p{readFd_, POLLIN, 0};
      poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
    } else {
      poll(nullptr, 0, static_cast<int>(std::min<long long>(left, 10)));
    }
  }
}

void Child::detach() {
  pid_ = -1;
  closeOutput();
}

void Child::release() {
  if (pid_ > 0) {
    const bool wasExited = hasExited();
    if (!wasExited || !outputClosed_) kill();
    int st = 0;
    pid_t r = -1;
    while (!reapedElsewhere_ && (r = waitpid(pid_, &st, 0)) < 0 && errno == EINTR) {
    }
    if (r == pid_ && !wasExited) {
      status_ = statusFromWait(st);
      exited_ = true;
    }
    pid_ = -1;
  }
  closeOutput();
}

void Child::closeOutput() {
  if (readFd_ >= 0) close(readFd_);
  readFd_ = -1;
}

}  // namespace process
