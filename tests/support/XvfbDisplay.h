// An X display of the test's own (Xvfb), ended with it, and on request a window manager
// (twm) on that display, which puts a real frame around every top-level window. Xvfb
// picks a free display number itself, so parallel tests never share one.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

class XvfbDisplay {
 public:
  XvfbDisplay() { Start(); }
  ~XvfbDisplay() {
    Stop(windowManager_);
    Stop(server_);
  }
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // ":N", or empty when no server could be started.
  const std::string& Name() const { return name_; }

  // Starts twm on the display with a settings file written to `settingsFile`. It frames
  // the windows already shown as well as later ones; when it is ready is told by the
  // frames themselves.
  bool StartWindowManager(const std::string& settingsFile) {
    if (name_.empty() || windowManager_ > 0 || !WriteSettings(settingsFile)) return false;
    windowManager_ = fork();
    if (windowManager_ == 0) {
      // Its chatter about fonts a bare server lacks stays out of the test's output.
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      setenv("LC_ALL", "C", 1);
      execlp("twm", "twm", "-display", name_.c_str(), "-f", settingsFile.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return windowManager_ > 0;
  }

 private:
  // Xvfb writes its number and then a line end to the pipe once it takes connections,
  // or exits. The pipe stays open until the line end came: Xvfb ends when its second
  // write finds the pipe closed.
  static std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    for (;;) {
      const ssize_t got = read(fd, &c, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0 || c == '\n') return line;
      line += c;
    }
  }

  // The fonts of a bare server only, and windows placed without asking a user.
  static bool WriteSettings(const std::string& file) {
    std::ofstream out(file);
    for (const char* font : {"TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont"})
      out << font << " \"fixed\"\n";
    out << "RandomPlacement\nUsePPosition \"on\"\n";
    return bool(out);
  }

  void Start() {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = fork();
    if (server_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    const std::string number = server_ > 0 ? ReadLine(fds[0]) : std::string();
    close(fds[0]);
    if (!number.empty())
      name_ = ":" + std::to_string(std::atoi(number.c_str()));
    else
      Stop(server_);
  }

  static void Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);  // the programs on a display end with it
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
  }

  pid_t server_ = -1;
  pid_t windowManager_ = -1;
  std::string name_;
};
