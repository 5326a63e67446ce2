// The desktop's shell: opening an address or a file with the program the desktop chose
// for it, and starting a program with an argument list (never through a command shell).
#pragma once

#include <string>
#include <vector>

#include "platform/shell/Replaceable.h"

namespace shell {

class Desktop : public Replaceable<Desktop> {
 public:
  virtual ~Desktop() = default;
  virtual bool OpenUrl(const std::string& url) = 0;
  virtual bool OpenFile(const std::string& path) = 0;
  // Starts `program` detached; false when it could not be started.
  virtual bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) = 0;

  static Desktop& Real();
};

}  // namespace shell
