#include "imaging/gif/GIFByteSink.h"

#include <cstring>

namespace {
constexpr std::size_t FileBufferSize = std::size_t(1) << 16;
}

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
