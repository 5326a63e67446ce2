#include "imaging/gif/GIFByteSink.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace {

constexpr std::size_t FileBufferSize = std::size_t(1) << 16;

// A name next to the target that no other file has: the whole file is written there and
// only then renamed over the target.
std::filesystem::path TemporaryName(const std::filesystem::path& target, int attempt) {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const unsigned token = random() ^ (counter.fetch_add(1) * 2654435761u) ^ unsigned(attempt);
  return target.parent_path() / (".kestrava-" + std::to_string(token) + ".gif.tmp");
}

bool CreateTemporary(const std::filesystem::path& target, GIFFileSink& sink, std::filesystem::path& name) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    name = TemporaryName(target, attempt);
    if (sink.CreateNew(name.string())) return true;
    std::error_code ec;
    if (!std::filesystem::exists(name, ec)) return false;  // not a clash: the folder refuses
  }
  return false;
}

}  // namespace

bool GIFFileSink::CreateNew(const std::string& FileName) {
  Close();
  file_ = std::fopen(FileName.c_str(), "wbx");
  ok_ = file_ != nullptr;
  if (!ok_) return false;
  std::setvbuf(file_, nullptr, _IONBF, 0);  // this sink does its own buffering
  buffer_.resize(FileBufferSize);
  used_ = 0;
  return true;
}

bool GIFFileSink::Drain() {
  if (ok_ && used_ > 0 && std::fwrite(buffer_.data(), 1, used_, file_) != used_) ok_ = false;
  used_ = 0;
  return ok_;
}

bool GIFFileSink::Write(const std::uint8_t* Data, std::size_t Count) {
  if (!ok_ || file_ == nullptr) return false;
  if (Count > buffer_.size() - used_) {
    if (!Drain()) return false;
    if (Count >= buffer_.size()) {
      if (std::fwrite(Data, 1, Count, file_) != Count) ok_ = false;
      return ok_;
    }
  }
  std::memcpy(buffer_.data() + used_, Data, Count);
  used_ += Count;
  return true;
}

bool GIFFileSink::Close() {
  if (file_ == nullptr) return ok_;
  Drain();
  if (std::fclose(file_) != 0) ok_ = false;
  file_ = nullptr;
  return ok_;
}

bool WriteFileReplacing(const std::string& FileName, const std::function<bool(GIFByteSink&)>& Write) {
  const std::filesystem::path target(FileName);
  std::filesystem::path temporary;
  GIFFileSink sink;
  if (FileName.empty() || !CreateTemporary(target, sink, temporary)) return false;
  const bool written = Write(sink);
  const bool closed = sink.Close();
  std::error_code ec;
  if (written && closed) {
    const auto old = std::filesystem::status(target, ec);
    if (!ec && std::filesystem::exists(old))
      std::filesystem::permissions(temporary, old.permissions(), std::filesystem::perm_options::replace, ec);
    ec.clear();
    std::filesystem::rename(temporary, target, ec);
    if (!ec) return true;
  }
  std::filesystem::remove(temporary, ec);
  return false;
}
