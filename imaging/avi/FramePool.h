// The frames of an import after the first, reduced onto the first frame's palette and
// encoded on worker threads: fed in order from the import's thread and handed back to it
// in the same order, so that the animation gets the bytes one thread would give it.
// Every worker has its own scaler, mapper, 8-bit picture and encoder; a job holds one
// decoded video frame and, once done, its code stream. With one worker no thread is
// started and each job runs where it is given. Nothing here throws.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "imaging/gif/GIFFrameStore.h"
#include "imaging/palette/cPal8bpp.h"
#include "platform/video/Decoder.h"

namespace mAVIImp {

struct FrameJob {
  std::int16_t Number = 0;
  video::Frame Source;
  GIFCodeStream Stream;
  bool Ok = false;
};

// What every frame is made into: the target size, the palette and the exponent of the
// table the frames index.
struct FrameRecipe {
  std::int32_t Width = 0, Height = 0;
  int TableBits = 8;
};

class FramePool {
 public:
  using Commit = std::function<void(FrameJob&)>;

  // At most `workers` threads (at least one worker, which may be the caller's thread).
  FramePool(const FrameRecipe& Recipe, const cPal8bpp& Palette, int Workers);
  ~FramePool();  // waits for the jobs given and stops the workers; nothing is committed
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;

  int Workers() const { return int(workers_.size()); }

  // A job to fill and give; finished jobs go to `commit` in order until one is free.
  FrameJob& Next(const Commit& commit);
  void Give(FrameJob& Job);
  // Waits for every job given and commits them in order.
  void Drain(const Commit& commit);

  // How many workers a frame of this size gets on this machine: as many as there are
  // cores, as far as their pictures fit in a few tens of megabytes.
  static int WorkersFor(std::int32_t Width, std::int32_t Height);

 private:
  struct Worker;
  enum class Slot : std::uint8_t { Free, Given, Running, Done };

  void Run(Worker& worker);
  void Work(Worker& worker, FrameJob& job) const;
  bool CommitOldest(const Commit& commit, bool wait);

  const FrameRecipe recipe_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<FrameJob> jobs_;
  std::vector<Slot> slots_;
  std::size_t oldest_ = 0;  // the slot given first of those not yet committed
  std::size_t given_ = 0;   // slots given and not yet committed
  std::mutex mutex_;
  std::condition_variable work_, done_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace mAVIImp
