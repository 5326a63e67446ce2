/*
 * Runs FFmpeg through the shell to write movies into a temporary folder for each process, making
 * each distinct option string only once. libavformat and libavcodec then decode a file frame by
 * frame into tightly packed BGRA reference pictures. The byte helpers read and write whole files,
 * turn an uncompressed FWS movie into a zlib-packed CWS one, and assemble hand-made movies from a
 * header and tags. processTempDir keeps its folder in a function-local static, so the folder is
 * created at first use and removed when the process exits.
 */
#include "SwfTestSupport.h"

#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace swftest {

// The process id keeps parallel test processes apart, and a leftover folder of the same name is
// emptied first.
TempDir::TempDir(const std::string& name)
    : path_(std::string(KESTRAVA_TEST_TMP) + "/" + name + "-" + std::to_string(getpid())) {
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// -nostdin keeps FFmpeg off the terminal and -y lets it overwrite. Success needs both a zero exit
// status and an existing output file.
bool runFfmpeg(const std::string& options, const std::string& out) {
  std::string cmd = std::string("\"") + KESTRAVA_FFMPEG + "\" -nostdin -hide_banner -loglevel error -y " + options +
                    " \"" + out + "\"";
  return std::system(cmd.c_str()) == 0 && std::filesystem::exists(out);
}

const TempDir& processTempDir() {
  static TempDir dir("swf");
  return dir;
}

std::string ffmpegMovie(const std::string& options) {
  // The cache is keyed by the option string. A failure is stored as an empty path and is not
  // retried. The map's size gives each new entry its index, so the first options write movie0.swf
  // and the next movie1.swf.
  static std::map<std::string, std::string> made;
  auto it = made.find(options);
  if (it != made.end()) return it->second;
  std::string path = processTempDir().file("movie" + std::to_string(made.size()) + ".swf");
  if (!runFfmpeg(options, path)) path.clear();
  return made[options] = path;
}

namespace {

// Owns the libav objects of one decode and frees them in reverse order of set-up, whether the
// decode returns early or not.
struct Decoding {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* ctx = nullptr;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* sws = nullptr;
  ~Decoding() {
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
  }

  void drain(std::vector<RefFrame>& out) {
    while (avcodec_receive_frame(ctx, frame) >= 0) {
      RefFrame r;
      r.width = frame->width;
      r.height = frame->height;
      r.key = frame->pict_type == AV_PICTURE_TYPE_I;
      r.bgrx.resize(std::size_t(r.width) * r.height * 4);
      // The cached scaler is reused while the size and pixel format stay the same.
      sws = sws_getCachedContext(sws, r.width, r.height, AVPixelFormat(frame->format), r.width, r.height,
                                 AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
      std::uint8_t* dst[4] = {r.bgrx.data()};
      int stride[4] = {r.width * 4};
      sws_scale(sws, frame->data, frame->linesize, 0, r.height, dst, stride);
      out.push_back(std::move(r));
      av_frame_unref(frame);
    }
  }
};

}  // namespace

std::vector<RefFrame> decodeSequentially(const std::string& path) {
  std::vector<RefFrame> out;
  Decoding d;
  if (avformat_open_input(&d.fmt, path.c_str(), nullptr, nullptr) < 0) return out;
  if (avformat_find_stream_info(d.fmt, nullptr) < 0) return out;
  const AVCodec* codec = nullptr;
  int stream = av_find_best_stream(d.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (stream < 0 || !codec) return out;
  d.ctx = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(d.ctx, d.fmt->streams[stream]->codecpar);
  d.ctx->thread_count = 1;
  if (avcodec_open2(d.ctx, codec, nullptr) < 0) return out;
  while (av_read_frame(d.fmt, d.pkt) >= 0) {
    if (d.pkt->stream_index == stream && avcodec_send_packet(d.ctx, d.pkt) >= 0) d.drain(out);
    av_packet_unref(d.pkt);
  }
  // A null packet makes the decoder give up the frames it still holds, and the last drain collects
  // them.
  avcodec_send_packet(d.ctx, nullptr);
  d.drain(out);
  return out;
}

// Compares all four bytes of every pixel, so a byte of 200 against one of 197 gives 3.
int maxChannelDifference(int w1, int h1, const std::uint8_t* a, int w2, int h2, const std::uint8_t* b) {
  if (w1 != w2 || h1 != h2) return -1;
  int worst = 0;
  for (std::size_t i = 0; i < std::size_t(w1) * h1 * 4; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> compressSwf(const std::vector<std::uint8_t>& fws) {
  // The signature, version and length in bytes 0-7 stay as they are and only the rest is deflated.
  // compressBound sizes the buffer, which then shrinks to what compress2 reports.
  uLongf size = compressBound(uLong(fws.size() - 8));
  std::vector<std::uint8_t> out(8 + size);
  std::copy(fws.begin(), fws.begin() + 8, out.begin());
  out[0] = 'C';
  std::uint32_t total = std::uint32_t(fws.size());
  // The length field holds the uncompressed size, header included, little-endian.
  for (int i = 0; i < 4; ++i) out[4 + i] = std::uint8_t(total >> (8 * i));
  compress2(out.data() + 8, &size, fws.data() + 8, uLong(fws.size() - 8), Z_BEST_COMPRESSION);
  out.resize(8 + size);
  return out;
}

// The stage RECT uses 16-bit twip fields, 20 per pixel: 5 + 4 x 16 = 69 bits pad to 9 bytes, so
// header(160, 120, 10) is 21 bytes. The rate is 8.8 fixed point and the last two bytes hold the
// frame count.
std::vector<std::uint8_t> header(int w, int h, int rate) {
  std::vector<std::uint8_t> out = {'F', 'W', 'S', 6, 0, 0, 0, 0};
  const int nbits = 16;
  std::vector<bool> bits;
  auto put = [&](std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back((v >> i) & 1);
  };
  put(nbits, 5);
  for (int v : {0, w * 20, 0, h * 20}) put(std::uint32_t(v), nbits);
  while (bits.size() % 8) bits.push_back(false);
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    std::uint8_t b = 0;
    for (std::size_t j = 0; j < 8; ++j) b = std::uint8_t(b << 1 | bits[i + j]);
    out.push_back(b);
  }
  for (int v : {rate * 256, 0}) out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  return out;
}

void addTag(std::vector<std::uint8_t>& d, unsigned code, const std::vector<std::uint8_t>& body, bool longForm) {
  // The short form packs the code above a 6-bit length, so an empty ShowFrame (code 1) is 0x40
  // 0x00. A length of 0x3F marks the long form, which is followed by a 32-bit little-endian
  // length.
  std::uint16_t head = std::uint16_t(code << 6 | (longForm ? 0x3F : body.size()));
  d.insert(d.end(), {std::uint8_t(head), std::uint8_t(head >> 8)});
  if (longForm)
    for (int i = 0; i < 4; ++i) d.push_back(std::uint8_t(body.size() >> (8 * i)));
  d.insert(d.end(), body.begin(), body.end());
}

}  // namespace swftest
