#include "repair/app/MemProcess.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace MemProcess {
namespace {

namespace fs = std::filesystem;

// The executable's file name: from the process's executable link where this user may read
// it, else the name the system keeps for the process (which it cuts to 15 characters).
std::string ExecutableName(const fs::path& entry) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink(entry / "exe", ec);
  if (!ec) {
    std::string name = exe.filename().string();
    const std::string deleted = " (deleted)";
    if (name.size() > deleted.size() && name.ends_with(deleted)) name.resize(name.size() - deleted.size());
    return name;
  }
  std::ifstream comm(entry / "comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

bool IsProcessEntry(const fs::directory_entry& e) {
  const std::string n = e.path().filename().string();
  if (n.empty()) return false;
  for (char c : n) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

bool IsProcessRunning(const std::string& name) {
  // A process that ends during the walk leaves no name to read; it matches nothing.
  if (name.empty()) return false;
  std::error_code ec;
  fs::directory_iterator it("/proc", ec);
  if (ec) return false;
  bool running = false;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (IsProcessEntry(*it) && ExecutableName(it->path()) == name) running = true;
  }
  return running;
}

}  // namespace MemProcess
