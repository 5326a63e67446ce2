#include "platform/video/Decoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace video {
namespace {

// A damaged stream can fail to decode packet after packet; past this many in a row the
// rest of it counts as unreadable.
constexpr int kMaxFailuresInARow = 4096;

// Closes a half-open container as well as an open one.
void closeInput(AVFormatContext*& fmt) {
  if (fmt) avformat_close_input(&fmt);
}

bool openInput(const std::string& path, AVFormatContext*& fmt) {
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(fmt, nullptr) < 0) {
    closeInput(fmt);
    return false;
  }
  return true;
}

int firstStream(const AVFormatContext* fmt, AVMediaType type) {
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVStream* s = fmt->streams[i];
    if (s->codecpar->codec_type == type && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) return int(i);
  }
  return -1;
}

double positiveOr(double value, double fallback) { return value > 0 && std::isfinite(value) ? value : fallback; }

// Reads every packet of the first video stream of `path` without decoding; false when the
// file does not open or holds no video stream.
template <class Visit>
bool forEachVideoPacket(const std::string& path, Visit visit) {
  AVFormatContext* fmt = nullptr;
  if (!openInput(path, fmt)) return false;
  const int stream = firstStream(fmt, AVMEDIA_TYPE_VIDEO);
  AVPacket* packet = stream < 0 ? nullptr : av_packet_alloc();
  while (packet && av_read_frame(fmt, packet) >= 0) {
    if (packet->stream_index == stream) visit(*packet, *fmt->streams[stream]);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  closeInput(fmt);
  return stream >= 0;
}

// Seconds from the start of the stream to the end of its last packet, by the packets'
// own times; without any, their count at the nominal rate. 0 when neither tells.
double measuredDuration(const std::string& path, double frameRate) {
  std::int64_t start = AV_NOPTS_VALUE, first = AV_NOPTS_VALUE, end = AV_NOPTS_VALUE, count = 0;
  double timeBase = 0;
  forEachVideoPacket(path, [&](const AVPacket& p, const AVStream& s) {
    ++count;
    const std::int64_t ts = p.pts != AV_NOPTS_VALUE ? p.pts : p.dts;
    if (ts == AV_NOPTS_VALUE) return;
    timeBase = av_q2d(s.time_base);
    start = s.start_time;
    first = first == AV_NOPTS_VALUE ? ts : std::min(first, ts);
    end = std::max(end, ts + std::max<std::int64_t>(p.duration, 0));
  });
  if (start == AV_NOPTS_VALUE) start = first;
  if (end != AV_NOPTS_VALUE && end > start) return double(end - start) * timeBase;
  return frameRate > 0 ? double(count) / frameRate : 0;
}

// The full-range ("J") YUV formats are deprecated inputs of libswscale; it wants the
// plain format plus a range flag.
AVPixelFormat plainFormat(AVPixelFormat f, bool& fullRange) {
  switch (f) {
    case AV_PIX_FMT_YUVJ420P: fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return f;
  }
}

}  // namespace

struct Decoder::Impl {
  std::string path;
  StreamFacts facts;
  AVFormatContext* fmt = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* current = nullptr;
  AVFrame* incoming = nullptr;
  FrameDrawer drawer;  // for draw(), in the decoder's own thread
  // Raw frames read chunk by chunk where the index says, each into a buffer of the pool
  // that the decoded frame keeps until it is let go: reading allocates nothing once the
  // pool holds as many buffers as frames are held at once.
  AVBufferPool* chunks = nullptr;
  int chunkSize = 0;
  int nextChunk = -1;  // the next index entry to read; -1: packets come from the demuxer
  int stream = -1;
  AVRational timeBase{1, 1};
  std::int64_t startPts = 0;
  bool drained = false;  // the demuxer ran dry and the decoder has been told
  // The container tells no duration of its own (a raw stream): the duration is measured
  // from the packets once at open, and frames without a time of their own are timed by
  // the decode time of their packet.
  bool untimed = false;
  bool haveFrame = false;
  double time = 0;
  double duration = 0;

  ~Impl() { release(); }

  void release() {
    av_buffer_pool_uninit(&chunks);  // freed once the last frame lets its buffer go
    nextChunk = -1;
    av_frame_free(&incoming);
    av_frame_free(&current);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    closeInput(fmt);
    stream = -1;
    drained = haveFrame = false;
    facts = {};
  }

  bool openCodec() {
    const AVCodecParameters* par = fmt->streams[stream]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    if (!decoder) return false;
    codec = avcodec_alloc_context3(decoder);
    if (!codec || avcodec_parameters_to_context(codec, par) < 0) return false;
    codec->pkt_timebase = timeBase;
    return avcodec_open2(codec, decoder, nullptr) >= 0;
  }

  void readFacts(bool measure) {
    AVStream* s = fmt->streams[stream];
    facts.hasVideo = true;
    facts.width = s->codecpar->width;
    facts.height = s->codecpar->height;
    AVRational sar = av_guess_sample_aspect_ratio(fmt, s, nullptr);
    facts.pixelAspect = positiveOr(av_q2d(sar), 1);
    facts.frameRate = positiveOr(av_q2d(s->avg_frame_rate), positiveOr(av_q2d(s->r_frame_rate), 0));
    // A header written by a program that could not go back to fill it in, or cut short,
    // promises frames that are not there; its index tells.
    if (s->nb_frames > 0 && s->nb_frames == avformat_index_get_entries_count(s)) facts.frameCount = s->nb_frames;
    // A duration guessed from the file size and a bit rate is no duration: a raw MPEG
    // stream's is wrong by orders of magnitude.
    untimed = fmt->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    if (untimed)
      facts.duration = measure ? measuredDuration(path, facts.frameRate) : 0;
    else if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
      facts.duration = double(fmt->duration) / AV_TIME_BASE;
    else if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
      facts.duration = double(s->duration) * av_q2d(timeBase);
    int audio = firstStream(fmt, AVMEDIA_TYPE_AUDIO);
    if (audio >= 0) {
      const AVCodecParameters* a = fmt->streams[audio]->codecpar;
      facts.hasAudio = true;
      facts.sampleRate = a->sample_rate;
      facts.channels = a->ch_layout.nb_channels;
    }
  }

  bool open(const std::string& file, bool measure = true) {
    release();
    path = file;
    if (!openInput(file, fmt)) return fail();
    stream = firstStream(fmt, AVMEDIA_TYPE_VIDEO);
    if (stream < 0) return fail();
    timeBase = fmt->streams[stream]->time_base;
    std::int64_t start = fmt->streams[stream]->start_time;
    startPts = start == AV_NOPTS_VALUE ? 0 : start;
    packet = av_packet_alloc();
    current = av_frame_alloc();
    incoming = av_frame_alloc();
    if (!packet || !current || !incoming || !openCodec()) return fail();
    readFacts(measure);
    return true;
  }

  bool fail() {
    release();
    path.clear();
    return false;
  }

  // Every index entry a chunk of one size: the raw frames of an AVI file. Palette frames
  // are left to the demuxer, which hands their palette on with the packets.
  bool readChunks() {
    if (!codec || nextChunk >= 0 || fmt->streams[stream]->codecpar->codec_id != AV_CODEC_ID_RAWVIDEO) return false;
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(codec->pix_fmt);
    if (!format || (format->flags & AV_PIX_FMT_FLAG_PAL) || codec->bits_per_coded_sample <= 8) return false;
    AVStream* s = fmt->streams[stream];
    const int entries = avformat_index_get_entries_count(s);
    if (entries <= 0 || entries != facts.frameCount) return false;
    const int size = avformat_index_get_entry(s, 0)->size;
    for (int i = 1; i < entries; ++i)
      if (avformat_index_get_entry(s, i)->size != size) return false;
    if (size <= 0 || size > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE) return false;
    chunks = av_buffer_pool_init(std::size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE, av_buffer_allocz);
    if (!chunks) return false;
    chunkSize = size;
    nextChunk = 0;
    return true;
  }

  // The next chunk whose header agrees with the index, as a packet; a chunk that does not
  // is passed over, as a packet that does not decode would be. False after the last.
  bool readChunk() {
    AVStream* s = fmt->streams[stream];
    while (nextChunk < avformat_index_get_entries_count(s)) {
      const AVIndexEntry* e = avformat_index_get_entry(s, nextChunk++);
      std::uint8_t header[8];
      if (avio_seek(fmt->pb, e->pos, SEEK_SET) < 0 || avio_read(fmt->pb, header, 8) != 8) continue;
      const std::uint32_t length =
          std::uint32_t(header[4]) | std::uint32_t(header[5]) << 8 | std::uint32_t(header[6]) << 16 |
          std::uint32_t(header[7]) << 24;
      if (length != std::uint32_t(chunkSize)) continue;
      AVBufferRef* buffer = av_buffer_pool_get(chunks);
      if (!buffer) return false;
      if (avio_read(fmt->pb, buffer->data, chunkSize) != chunkSize) {
        av_buffer_unref(&buffer);
        continue;
      }
      packet->buf = buffer;
      packet->data = buffer->data;
      packet->size = chunkSize;
      packet->pts = packet->dts = e->timestamp;
      packet->duration = 1;
      packet->stream_index = stream;
      packet->flags = AV_PKT_FLAG_KEY;
      return true;
    }
    return false;
  }

  // Hands the decoder the next packet of our stream, or the end of the stream.
  void feed() {
    if (nextChunk >= 0) {
      if (!readChunk()) {
        avcodec_send_packet(codec, nullptr);
        drained = true;
        return;
      }
      avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
      return;
    }
    for (;;) {
      if (av_read_frame(fmt, packet) < 0) {
        avcodec_send_packet(codec, nullptr);
        drained = true;
        return;
      }
      bool ours = packet->stream_index == stream;
      // A packet the decoder rejects is dropped; the next one may decode.
      if (ours) avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
      if (ours) return;
    }
  }

  std::int64_t frameTicks(double seconds) const {
    const double base = av_q2d(timeBase);
    return base > 0 ? std::llround(seconds / base) : 0;
  }

  void accept() {
    double nominal = facts.frameRate > 0 ? 1 / facts.frameRate : 0;
    double shown = incoming->pkt_duration > 0 ? double(incoming->pkt_duration) * av_q2d(timeBase) : nominal;
    std::int64_t ts = incoming->best_effort_timestamp;
    // A raw stream's times are decode times (the parser copies them into the few
    // presentation times it sets), and a frame carries those of the packet that made the
    // decoder give it out: as many frames late as the decoder holds back. The first frame
    // starts the stream.
    if (untimed && ts != AV_NOPTS_VALUE) ts = std::max(ts - codec->has_b_frames * frameTicks(shown), startPts);
    if (ts != AV_NOPTS_VALUE)
      time = double(ts - startPts) * av_q2d(timeBase);
    else
      time = haveFrame ? time + duration : 0;
    duration = shown;
    av_frame_unref(current);
    av_frame_move_ref(current, incoming);
    haveFrame = true;
  }

  bool decodeNext() {
    if (!codec) return false;
    for (int failures = 0; failures < kMaxFailuresInARow;) {
      int r = avcodec_receive_frame(codec, incoming);
      if (r == 0) {
        accept();
        return true;
      }
      if (r == AVERROR_EOF) return false;
      if (r != AVERROR(EAGAIN)) {
        ++failures;
        continue;
      }
      if (drained) return false;
      feed();
    }
    return false;
  }

  // Decodes on until the frame that is on screen at `seconds`.
  bool forwardTo(double seconds) {
    bool any = false;
    while (decodeNext()) {
      any = true;
      if (time + duration > seconds + 1e-6) return true;
    }
    return any;
  }

  bool seekContainer(double seconds) {
    nextChunk = -1;  // the demuxer reads on from where it seeks
    std::int64_t offset = av_rescale_q(std::llround(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, timeBase);
    if (av_seek_frame(fmt, stream, startPts + offset, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(codec);
    av_frame_unref(current);
    drained = haveFrame = false;
    return true;
  }

  // Opens the file again; what was measured at the first open stays.
  bool rewind() {
    const std::string file = path;
    const double duration = facts.duration;
    if (!open(file, !untimed)) return false;
    if (untimed) facts.duration = duration;
    return true;
  }

  bool seek(double seconds) {
    if (!codec) return false;
    seconds = std::max(seconds, 0.0);
    if (seekContainer(seconds) && forwardTo(seconds) && time <= seconds + 1e-6) return true;
    // The container could not seek, or landed past the target: decode from the start.
    return rewind() && forwardTo(seconds);
  }
};

struct FrameDrawer::Impl {
  SwsContext* sws = nullptr;
  bool swsFullRange = false;
  struct AvFree {
    void operator()(std::uint8_t* p) const { av_free(p); }
  };
  std::unique_ptr<std::uint8_t, AvFree> canvas;
  std::size_t canvasBytes = 0;
  int canvasStride = 0;
  std::vector<int> columns;  // source column of each target column
  int columnsFrom = 0;       // the source width they were made for
  std::vector<std::uint8_t> picked;

  ~Impl() { sws_freeContext(sws); }

  bool prepareScaler(const AVFrame* current, int width, int height, Sampling sampling) {
    bool fullRange = current->color_range == AVCOL_RANGE_JPEG;
    AVPixelFormat src = plainFormat(AVPixelFormat(current->format), fullRange);
    int flags = sampling == Sampling::Point ? SWS_POINT : SWS_BILINEAR;
    SwsContext* before = sws;
    sws = sws_getCachedContext(sws, current->width, current->height, src, width, height, AV_PIX_FMT_BGR0, flags,
                               nullptr, nullptr, nullptr);
    if (!sws) return false;
    if (sws != before || fullRange != swsFullRange) {
      const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
      // Only YUV input has a range to set; the call fails harmlessly for RGB.
      sws_setColorspaceDetails(sws, coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
      swsFullRange = fullRange;
    }
    return true;
  }

  // libswscale's vector code writes whole blocks of pixels, past the end of a row that is
  // not a multiple of the block; a caller's buffer has no room for that, so the scaler
  // writes into rows of its own with slack, kept from frame to frame.
  bool prepareCanvas(int width, int height) {
    const std::size_t stride = (std::size_t(width) * 4 + 63) / 64 * 64 + 64;
    if (stride > INT_MAX) return false;
    const std::size_t bytes = stride * (std::size_t(height) + 1);
    if (canvasBytes < bytes) {
      canvas.reset(static_cast<std::uint8_t*>(av_malloc(bytes)));
      canvasBytes = canvas ? bytes : 0;
    }
    canvasStride = int(stride);
    return canvas != nullptr;
  }

  // Converts (and, for display, scales) the current frame into the canvas.
  bool convert(const AVFrame* current, int width, int height, Sampling sampling) {
    if (width > INT_MAX / 4 - 128 || !prepareCanvas(width, height) || !prepareScaler(current, width, height, sampling))
      return false;
    std::uint8_t* planes[4] = {canvas.get(), nullptr, nullptr, nullptr};
    int strides[4] = {canvasStride, 0, 0, 0};
    return sws_scale(sws, current->data, current->linesize, 0, current->height, planes, strides) == height;
  }

  // Nearest-pixel stretch of the canvas (sw x sh) into the caller's buffer. libswscale's own
  // point scaler works through YUV and would shift the colours of RGB pictures, so the
  // picking is done here on the converted pixels.
  void pick(int sw, int sh, std::uint8_t* dst, int width, int height, std::ptrdiff_t stride) {
    if (sw == width) {
      for (int y = 0; y < height; ++y) {
        const int sy = int((2 * std::int64_t(y) + 1) * sh / (2 * std::int64_t(height)));
        std::memcpy(dst + y * stride, canvas.get() + std::ptrdiff_t(sy) * canvasStride, std::size_t(width) * 4);
      }
      return;
    }
    if (columns.size() != std::size_t(width) || columnsFrom != sw) {
      columns.resize(std::size_t(width));
      for (int x = 0; x < width; ++x) columns[x] = int((2 * std::int64_t(x) + 1) * sw / (2 * std::int64_t(width)));
      columnsFrom = sw;
    }
    for (int y = 0; y < height; ++y) {
      const int sy = int((2 * std::int64_t(y) + 1) * sh / (2 * std::int64_t(height)));
      const std::uint8_t* from = canvas.get() + std::ptrdiff_t(sy) * canvasStride;
      std::uint8_t* to = dst + y * stride;
      for (int x = 0; x < width; ++x) std::memcpy(to + 4 * x, from + 4 * columns[x], 4);
    }
  }

  bool draw(const AVFrame* current, std::uint8_t* dst, int width, int height, std::ptrdiff_t stride,
            Sampling sampling) {
    if (!dst || width <= 0 || height <= 0 || stride < std::ptrdiff_t(width) * 4) return false;
    const int sw = sampling == Sampling::Point ? current->width : width;
    const int sh = sampling == Sampling::Point ? current->height : height;
    if (!convert(current, sw, sh, sampling)) return false;
    pick(sw, sh, dst, width, height, stride);
    return true;
  }

  // The frame at width x height in the drawer's memory: the converted canvas itself when
  // no picking is needed, else the picked rows.
  const std::uint8_t* convertOnly(const AVFrame* current, int width, int height, Sampling sampling,
                                  std::ptrdiff_t& stride) {
    if (width <= 0 || height <= 0) return nullptr;
    const int sw = sampling == Sampling::Point ? current->width : width;
    const int sh = sampling == Sampling::Point ? current->height : height;
    if (!convert(current, sw, sh, sampling)) return nullptr;
    if (sw == width && sh == height) {
      stride = canvasStride;
      return canvas.get();
    }
    const std::size_t bytes = std::size_t(width) * 4 * std::size_t(height);
    if (picked.size() < bytes) picked.resize(bytes);
    stride = std::ptrdiff_t(width) * 4;
    pick(sw, sh, picked.data(), width, height, stride);
    return picked.data();
  }
};

Frame::~Frame() { av_frame_free(&f_); }
Frame::Frame(Frame&& other) noexcept : f_(std::exchange(other.f_, nullptr)) {}
Frame& Frame::operator=(Frame&& other) noexcept {
  if (this != &other) {
    av_frame_free(&f_);
    f_ = std::exchange(other.f_, nullptr);
  }
  return *this;
}
bool Frame::empty() const { return !f_ || !f_->buf[0]; }
void Frame::clear() {
  if (f_) av_frame_unref(f_);
}

FrameDrawer::FrameDrawer() : d_(std::make_unique<Impl>()) {}
FrameDrawer::~FrameDrawer() = default;

const std::uint8_t* FrameDrawer::convert(const Frame& frame, int width, int height, Sampling sampling,
                                         std::ptrdiff_t& stride) {
  return frame.empty() ? nullptr : d_->convertOnly(frame.f_, width, height, sampling, stride);
}

bool FrameDrawer::draw(const Frame& frame, std::uint8_t* dst, int width, int height, std::ptrdiff_t stride,
                       Sampling sampling) {
  return !frame.empty() && d_->draw(frame.f_, dst, width, height, stride, sampling);
}

Decoder::Decoder() : d_(std::make_unique<Impl>()) {}
Decoder::~Decoder() = default;

bool Decoder::open(const std::string& path) { return d_->open(path); }
void Decoder::close() {
  d_->release();
  d_->path.clear();
}
bool Decoder::isOpen() const { return d_->codec != nullptr; }
const std::string& Decoder::path() const { return d_->path; }
const StreamFacts& Decoder::facts() const { return d_->facts; }
bool Decoder::readFrame() { return d_->decodeNext(); }
bool Decoder::hasFrame() const { return d_->haveFrame; }
double Decoder::frameTime() const { return d_->haveFrame ? d_->time : 0; }
double Decoder::frameDuration() const { return d_->haveFrame ? d_->duration : 0; }
bool Decoder::seek(double seconds) { return d_->seek(seconds); }
bool Decoder::rewind() { return isOpen() && d_->rewind(); }

bool Decoder::draw(std::uint8_t* dst, int width, int height, std::ptrdiff_t stride, Sampling sampling) {
  return d_->haveFrame && d_->drawer.d_->draw(d_->current, dst, width, height, stride, sampling);
}

bool Decoder::readRawChunks() { return d_->readChunks(); }

bool Decoder::takeFrame(Frame& out) {
  if (!d_->haveFrame) return false;
  if (!out.f_) out.f_ = av_frame_alloc();
  if (!out.f_) return false;
  av_frame_unref(out.f_);
  av_frame_move_ref(out.f_, d_->current);
  d_->haveFrame = false;
  return true;
}

std::int64_t Decoder::countPackets(const std::string& path) {
  std::int64_t count = 0;
  return forEachVideoPacket(path, [&count](const AVPacket&, const AVStream&) { ++count; }) ? count : -1;
}

}  // namespace video
