// GIFByteSink: where the GIF writer and the LZW encoder put their bytes. The writer
// hands whole blocks (a descriptor, a colour table, one data sub-block) to Write, so a
// virtual call per block costs nothing measurable; sinks that reach a file buffer them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class GIFByteSink {
 public:
  virtual ~GIFByteSink() = default;
  // False once a write failed; a failed sink ignores later writes.
  virtual bool Write(const std::uint8_t* Data, std::size_t Count) = 0;
  bool Write(std::uint8_t Byte) { return Write(&Byte, 1); }
  bool WriteWord(std::uint16_t Word) {
    const std::uint8_t le[2] = {std::uint8_t(Word), std::uint8_t(Word >> 8)};
    return Write(le, 2);
  }
};

// Appends to a byte vector (in-memory encoding, tests).
class GIFMemorySink final : public GIFByteSink {
 public:
  explicit GIFMemorySink(std::vector<std::uint8_t>& Out) : out_(Out) {}
  bool Write(const std::uint8_t* Data, std::size_t Count) override {
    out_.insert(out_.end(), Data, Data + Count);
    return true;
  }
  using GIFByteSink::Write;

 private:
  std::vector<std::uint8_t>& out_;
};

// Writes to a file it creates; the file must not exist yet (so a half-written file never
// replaces anything by accident). Buffered: the operating system sees large writes only.
class GIFFileSink final : public GIFByteSink {
 public:
  GIFFileSink() = default;
  ~GIFFileSink() override { Close(); }
  GIFFileSink(const GIFFileSink&) = delete;
  GIFFileSink& operator=(const GIFFileSink&) = delete;

  // False when the file exists already or cannot be created.
  bool CreateNew(const std::string& FileName);
  bool Write(const std::uint8_t* Data, std::size_t Count) override;
  using GIFByteSink::Write;
  // Flushes to the disk and closes; true only when every byte reached it. Safe to call twice.
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  bool Drain();

  std::FILE* file_ = nullptr;
  bool ok_ = false;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
};

// Writes a whole file through `Write` into a new temporary file beside FileName and
// renames it over FileName only when Write returned true and the file reached the disk
// without an error; a replaced file's permissions carry over. Otherwise the temporary is
// removed and an existing FileName keeps its old contents. A FileName that is a link
// (or a chain of them, up to 40) stands for the file it names, which is written in its
// own folder; a missing one is created. False, with nothing written, for an empty name,
// a loop of links, and an existing file that this user could not open for writing.
bool WriteFileReplacing(const std::string& FileName, const std::function<bool(GIFByteSink&)>& Write);
