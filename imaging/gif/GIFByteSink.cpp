#include "imaging/gif/GIFByteSink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace {

constexpr std::size_t FileBufferSize = std::size_t(1) << 16;
// As many links as the system itself follows in one path before it gives up on a loop.
constexpr int MostLinks = 40;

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

// The file a save of `name` replaces: the end of its chain of links, so that the link
// stays and the file it names changes, in that file's own folder. False for a loop or a
// chain longer than the system follows, or a link that cannot be read.
bool FollowLinks(std::filesystem::path name, std::filesystem::path& target) {
  for (int links = 0; links <= MostLinks; ++links) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      target = name;
      return true;
    }
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(name, ec);
    if (ec) return false;
    name = name.parent_path() / next;  // an absolute `next` replaces the whole path
  }
  return false;
}

// A rename needs only the folder's permission; the file's own mode is what tells whether
// this user may change it, so a file the user could not open for writing stays as it is.
bool MayReplace(const std::filesystem::path& target) {
  struct stat info {};
  return ::lstat(target.c_str(), &info) != 0 || ::access(target.c_str(), W_OK) == 0;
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
  // On disk before the caller renames the file over an old one: after a power cut the
  // name holds the old file or the whole new one, never an empty one.
  if (Drain() && ::fsync(::fileno(file_)) != 0) ok_ = false;
  if (std::fclose(file_) != 0) ok_ = false;
  file_ = nullptr;
  return ok_;
}

bool WriteFileReplacing(const std::string& FileName, const std::function<bool(GIFByteSink&)>& Write) {
  std::filesystem::path target;
  std::filesystem::path temporary;
  GIFFileSink sink;
  if (FileName.empty() || !FollowLinks(FileName, target) || !MayReplace(target)) return false;
  if (!CreateTemporary(target, sink, temporary)) return false;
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
