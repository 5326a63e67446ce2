#include "platform/swf/SwfFile.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <new>

namespace swf {
namespace {

// Larger movies are read only this far, as if the file ended there.
constexpr std::size_t kMaxData = std::size_t(1) << 30;
constexpr std::size_t kHeaderBytes = 8;  // signature, version, file length

enum Tag : unsigned {
  kEnd = 0,
  kShowFrame = 1,
  kSetBackgroundColor = 9,
  kDefineBitsJpeg2 = 21,
  kDefineBitsJpeg3 = 35,
  kDefineVideoStream = 60,
  kVideoFrame = 61,
};
constexpr int kCodecSorensonH263 = 2;

std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | (std::uint32_t(le16(p + 2)) << 16); }

// Most significant bit first, as SWF rectangles and H.263 headers are packed.
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> d) : d_(d) {}
  bool has(std::size_t n) const { return pos_ + n <= d_.size() * 8; }
  std::uint32_t bits(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++pos_) v = (v << 1) | ((d_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1u);
    return v;
  }
  std::int32_t signedBits(int n) {
    if (n == 0) return 0;
    std::uint32_t v = bits(n);
    if (n < 32 && (v & (1u << (n - 1)))) v |= ~((1u << n) - 1);
    return std::int32_t(v);
  }
  std::size_t bytesUsed() const { return (pos_ + 7) / 8; }

 private:
  std::span<const std::uint8_t> d_;
  std::size_t pos_ = 0;
};

int twipsToPixels(std::int32_t lo, std::int32_t hi) {
  std::int64_t span = std::int64_t(hi) - lo;
  return span > 0 ? int(span / 20) : 0;
}

// Replaces the zlib body of a "CWS" file by its inflated bytes, growing the output as
// the data comes rather than trusting the declared length. A broken or truncated stream
// keeps what inflated before the fault, as a truncated plain file would.
bool inflateBody(std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t kChunk = std::size_t(1) << 20;
  std::size_t declared = le32(bytes.data() + 4);
  std::size_t want = std::min(declared > kHeaderBytes ? declared - kHeaderBytes : 0, kMaxData);
  std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + kHeaderBytes);

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  const std::uint8_t* in = bytes.data() + kHeaderBytes;
  std::size_t inLeft = bytes.size() - kHeaderBytes, done = 0;
  int rc = Z_OK;
  while (rc == Z_OK && done < want) {
    std::size_t inNow = std::min<std::size_t>(inLeft, std::numeric_limits<uInt>::max());
    std::size_t outNow = std::min(want - done, kChunk);
    out.resize(kHeaderBytes + done + outNow);
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = uInt(inNow);
    zs.next_out = out.data() + kHeaderBytes + done;
    zs.avail_out = uInt(outNow);
    rc = inflate(&zs, Z_NO_FLUSH);
    std::size_t used = inNow - zs.avail_in, made = outNow - zs.avail_out;
    in += used;
    inLeft -= used;
    done += made;
    if (used == 0 && made == 0) break;
  }
  inflateEnd(&zs);
  out.resize(kHeaderBytes + done);
  bytes.swap(out);
  return true;
}

// The rectangle, rate and count after the first 8 bytes; returns the offset of the
// first tag, or 0 when the header is incomplete.
std::size_t readHeader(SwfFile& f) {
  std::span<const std::uint8_t> rest(f.data.data() + kHeaderBytes, f.data.size() - kHeaderBytes);
  BitReader br(rest);
  if (!br.has(5)) return 0;
  int n = int(br.bits(5));
  if (!br.has(std::size_t(4) * n)) return 0;
  std::int32_t xmin = br.signedBits(n), xmax = br.signedBits(n);
  std::int32_t ymin = br.signedBits(n), ymax = br.signedBits(n);
  std::size_t pos = kHeaderBytes + br.bytesUsed();
  if (f.data.size() - pos < 4) return 0;
  f.stageWidth = twipsToPixels(xmin, xmax);
  f.stageHeight = twipsToPixels(ymin, ymax);
  f.frameRate = le16(&f.data[pos]) / 256.0;
  f.headerFrameCount = le16(&f.data[pos + 2]);
  return pos + 4;
}

class TagIndexer {
 public:
  explicit TagIndexer(SwfFile& f) : f_(f) {}

  void tag(unsigned code, std::size_t pos, std::size_t len) {
    const std::uint8_t* p = f_.data.data() + pos;
    switch (code) {
      case kShowFrame:
        f_.frameVideo.push_back(std::int32_t(f_.videoTags.size()) - 1);
        break;
      case kSetBackgroundColor:
        if (len >= 3) f_.background = (std::uint32_t(p[0]) << 16) | (p[1] << 8) | p[2];
        break;
      case kDefineVideoStream:
        if (len >= 10 && f_.codec == VideoCodec::None && p[9] == kCodecSorensonH263) {
          f_.codec = VideoCodec::Flv1;
          streamId_ = le16(p);
          f_.videoWidth = le16(p + 4);
          f_.videoHeight = le16(p + 6);
        }
        break;
      case kVideoFrame:
        if (len >= 4 && f_.codec == VideoCodec::Flv1 && le16(p) == streamId_)
          f_.videoTags.push_back({pos + 4, len - 4, flv1IsKeyFrame({p + 4, len - 4})});
        break;
      case kDefineBitsJpeg2:
      case kDefineBitsJpeg3:
        jpeg(code, pos, len);
        break;
      default:
        break;
    }
  }

 private:
  // DefineBitsJPEG3 carries an alpha plane after the JPEG data, which is not shown.
  void jpeg(unsigned code, std::size_t pos, std::size_t len) {
    if (f_.codec != VideoCodec::None && f_.codec != VideoCodec::Jpeg) return;
    std::size_t skip = code == kDefineBitsJpeg3 ? 6 : 2;
    if (len < skip) return;
    std::size_t size = len - skip;
    if (code == kDefineBitsJpeg3) size = std::min<std::size_t>(size, le32(f_.data.data() + pos + 2));
    pos += skip;
    // Some writers put an empty JPEG (end and start markers) before the picture.
    const std::uint8_t* p = f_.data.data() + pos;
    if (size >= 4 && p[0] == 0xFF && p[2] == 0xFF &&
        ((p[1] == 0xD8 && p[3] == 0xD9) || (p[1] == 0xD9 && p[3] == 0xD8))) {
      pos += 4;
      size -= 4;
    }
    f_.codec = VideoCodec::Jpeg;
    f_.videoTags.push_back({pos, size, true});
  }

  SwfFile& f_;
  unsigned streamId_ = 0;
};

// Calls visit(code, offset, length) for each tag that lies wholly inside the data, up to
// the End tag, for as long as it returns true.
template <class Visit>
void walkTags(const std::vector<std::uint8_t>& data, std::size_t pos, Visit visit) {
  const std::size_t end = data.size();
  while (end - pos >= 2) {
    unsigned code = le16(&data[pos]) >> 6;
    std::size_t len = le16(&data[pos]) & 0x3F;
    pos += 2;
    if (len == 0x3F) {
      if (end - pos < 4) break;
      len = le32(&data[pos]);
      pos += 4;
    }
    if (len > end - pos || code == kEnd || !visit(code, pos, len)) break;
    pos += len;
  }
}

void indexTags(SwfFile& f, std::size_t pos) {
  TagIndexer indexer(f);
  walkTags(f.data, pos, [&](unsigned code, std::size_t at, std::size_t len) {
    indexer.tag(code, at, len);
    return true;
  });
}

// The movie's bytes and header fields, its tags not yet looked at; `firstTag` is where
// they begin. nullopt unless the signature and header are complete.
std::optional<SwfFile> readHead(std::vector<std::uint8_t> bytes, std::size_t& firstTag) {
  if (bytes.size() < kHeaderBytes || bytes[1] != 'W' || bytes[2] != 'S') return std::nullopt;
  if (bytes[0] != 'F' && bytes[0] != 'C') return std::nullopt;
  SwfFile f;
  f.compressed = bytes[0] == 'C';
  if (f.compressed && !inflateBody(bytes)) return std::nullopt;
  if (bytes.size() > kMaxData) bytes.resize(kMaxData);
  f.version = bytes[3];
  f.data = std::move(bytes);
  firstTag = readHeader(f);
  if (firstTag == 0) return std::nullopt;
  return f;
}

std::optional<std::vector<std::uint8_t>> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(std::min<std::size_t>(std::size_t(size), kMaxData));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  bytes.resize(std::size_t(in.gcount()));
  return bytes;
}

}  // namespace

bool flv1IsKeyFrame(std::span<const std::uint8_t> picture) {
  BitReader br(picture);
  if (!br.has(17 + 5 + 8 + 3) || br.bits(17) != 1) return false;
  if (br.bits(5) > 1) return false;  // header version
  br.bits(8);                        // temporal reference
  unsigned sizeCode = br.bits(3);
  std::size_t extra = sizeCode == 0 ? 16 : sizeCode == 1 ? 32 : 0;
  if (!br.has(extra + 2)) return false;
  br.bits(int(extra / 2));
  br.bits(int(extra / 2));
  return br.bits(2) == 0;  // 0 intra, 1 inter, 2 disposable inter
}

std::optional<SwfFile> parseSwf(std::vector<std::uint8_t> bytes) {
  try {
    std::size_t firstTag = 0;
    std::optional<SwfFile> f = readHead(std::move(bytes), firstTag);
    if (f) indexTags(*f, firstTag);
    return f;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<SwfFile> readSwfFile(const std::string& path) {
  try {
    std::optional<std::vector<std::uint8_t>> bytes = readBytes(path);
    if (!bytes) return std::nullopt;
    return parseSwf(std::move(*bytes));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool fileHasFrames(const std::string& path) {
  try {
    std::optional<std::vector<std::uint8_t>> bytes = readBytes(path);
    std::size_t firstTag = 0;
    std::optional<SwfFile> f = bytes ? readHead(std::move(*bytes), firstTag) : std::nullopt;
    bool found = false;
    if (f)
      walkTags(f->data, firstTag, [&](unsigned code, std::size_t, std::size_t) {
        found = code == kShowFrame;
        return !found;
      });
    return found;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace swf
