// What the benchmarks measure of the process itself: its resident size and the peak of
// it since a chosen moment, from /proc. Linux only.
#pragma once

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace benchmem {

constexpr double kMiB = 1024.0 * 1024.0;

// A line of /proc/self/status in kB, as bytes.
inline double statusBytes(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return std::atof(line.c_str() + prefix.size()) * 1024;
  return 0;
}

// Starts the peak resident size afresh from what the process holds now.
inline bool resetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return bool(out);
}

// How far the resident size rises above where it stands at construction. Memory that
// earlier work freed goes back to the system first, so that reusing it counts too.
class PeakGrowth {
 public:
  PeakGrowth() : before_((malloc_trim(0), resetPeak()) ? statusBytes("VmRSS") : statusBytes("VmHWM")) {}
  double bytes() const { return statusBytes("VmHWM") - before_; }

 private:
  double before_;
};

}  // namespace benchmem
