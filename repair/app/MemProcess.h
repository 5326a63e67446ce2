// Process lookup over the system's process list.
#pragma once

#include <string>

namespace MemProcess {

// True when a running process has exactly this executable file name (case-sensitive,
// the whole name, no folder). Every process is looked at; false when the list cannot be
// read.
bool IsProcessRunning(const std::string& name);

}  // namespace MemProcess
