#include "imaging/avi/FramePool.h"

#include <sched.h>

#include <algorithm>
#include <system_error>

#include "imaging/dither/mDither8bpp.h"
#include "imaging/gif/GIFPixels.h"
#include "imaging/gif/mGIFLZWEnc.h"

namespace mAVIImp {

namespace {

constexpr int kMostWorkers = 8;
// What the workers' pictures and the jobs' frames may take together.
constexpr std::uint64_t kPoolBytes = std::uint64_t(40) << 20;

// The cores this thread may run on: a CPU set (taskset, a container) may hold far fewer
// than the machine has, and threads beyond it only wait their turn.
unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return unsigned(count);
  }
  return std::thread::hardware_concurrency();
}

}  // namespace

struct FramePool::Worker {
  explicit Worker(const cPal8bpp& palette) : mapper(palette), encoder(std::make_unique<mGIFLZWEnc::EncoderState>()) {}
  video::FrameDrawer drawer;
  mDither8bpp::PaletteMapper mapper;
  cDIB image;
  std::unique_ptr<mGIFLZWEnc::EncoderState> encoder;
};

int FramePool::WorkersFor(std::int32_t Width, std::int32_t Height) {
  const std::uint64_t pixels = std::uint64_t(std::max(Width, 1)) * std::uint64_t(std::max(Height, 1));
  // A worker: the frame converted to 32 bits and reduced to 8; a job: a decoded frame of
  // at most 16 bits a pixel and its code stream.
  const std::uint64_t perWorker = 5 * pixels, perJob = 3 * pixels;
  const std::uint64_t fit = kPoolBytes > 2 * perJob ? (kPoolBytes - 2 * perJob) / (perWorker + perJob) : 1;
  const int cores = int(std::clamp(UsableCores(), 1u, unsigned(kMostWorkers)));
  return int(std::clamp<std::uint64_t>(fit, 1, std::uint64_t(cores)));
}

FramePool::FramePool(const FrameRecipe& Recipe, const cPal8bpp& Palette, int Workers) : recipe_(Recipe) {
  const int wanted = std::clamp(Workers, 1, kMostWorkers);
  for (int k = 0; k < wanted; ++k) {
    workers_.push_back(std::make_unique<Worker>(Palette));
    workers_.back()->image.Create(Recipe.Width, Recipe.Height, 8);
  }
  // Room for every worker's job and two more being read or waiting to be committed.
  const std::size_t slots = wanted > 1 ? std::size_t(wanted) + 2 : 1;
  jobs_.resize(slots);
  slots_.assign(slots, Slot::Free);
  if (wanted > 1) {
    try {
      for (auto& w : workers_) threads_.emplace_back([this, worker = w.get()] { Run(*worker); });
    } catch (const std::system_error&) {
      // Fewer threads than asked for; with none, the jobs run where they are given.
    }
  }
}

FramePool::~FramePool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void FramePool::Work(Worker& worker, FrameJob& job) const {
  job.Ok = false;
  try {
    std::ptrdiff_t stride = 0;
    const std::uint8_t* pixels =
        worker.drawer.convert(job.Source, recipe_.Width, recipe_.Height, video::Sampling::Point, stride);
    if (pixels == nullptr || !worker.image.lpBits()) return;
    worker.mapper.Map(reinterpret_cast<const Pixel32*>(pixels), stride / 4, recipe_.Width, recipe_.Height,
                      worker.image.lpBits(), worker.image.BytesPerScanline());
    job.Source.clear();
    job.Ok = GIFPixels::Encode(worker.image, recipe_.TableBits, false, *worker.encoder, job.Stream);
  } catch (...) {
    job.Ok = false;  // no memory for the stream
  }
  job.Source.clear();
}

void FramePool::Run(Worker& worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    std::size_t slot = slots_.size();
    work_.wait(lock, [&] {
      slot = slots_.size();
      for (std::size_t k = 0; k < given_ && slot == slots_.size(); ++k) {
        const std::size_t at = (oldest_ + k) % slots_.size();
        if (slots_[at] == Slot::Given) slot = at;
      }
      return stopping_ || slot != slots_.size();
    });
    if (stopping_) return;
    slots_[slot] = Slot::Running;
    lock.unlock();
    Work(worker, jobs_[slot]);
    lock.lock();
    slots_[slot] = Slot::Done;
    done_.notify_all();
  }
}

bool FramePool::CommitOldest(const Commit& commit, bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (given_ == 0) return false;
  if (wait) done_.wait(lock, [&] { return slots_[oldest_] == Slot::Done; });
  if (slots_[oldest_] != Slot::Done) return false;
  const std::size_t at = oldest_;
  lock.unlock();
  commit(jobs_[at]);
  lock.lock();
  slots_[at] = Slot::Free;
  oldest_ = (oldest_ + 1) % slots_.size();
  --given_;
  return true;
}

FrameJob& FramePool::Next(const Commit& commit) {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (given_ < slots_.size()) return jobs_[(oldest_ + given_) % slots_.size()];
    }
    CommitOldest(commit, true);
  }
}

void FramePool::Give(FrameJob& Job) {
  const std::size_t at = std::size_t(&Job - jobs_.data());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[at] = Slot::Given;
    ++given_;
  }
  if (threads_.empty()) {
    Work(*workers_.front(), Job);
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[at] = Slot::Done;
    return;
  }
  work_.notify_one();
}

void FramePool::Drain(const Commit& commit) {
  while (CommitOldest(commit, true)) {
  }
}

}  // namespace mAVIImp
