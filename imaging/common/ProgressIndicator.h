// The progress sink that the library's long operations take from their caller.
// They set only Max and Value.
#pragma once

#include <cstdint>

class ProgressIndicator {
 public:
  virtual ~ProgressIndicator() = default;
  virtual void SetMax(std::int32_t max) = 0;
  virtual void SetValue(std::int32_t value) = 0;
};
