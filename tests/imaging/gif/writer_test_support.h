// Shared by the model and writer tests: per-test temporary folders, 32-bit fixtures
// reduced by hand to 8-bit frames, and checks through giflib and gifsicle.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "imaging/gif/cGIF.h"

namespace giftest {

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = fs::path(KESTRAVA_TEST_TMP) / (name + "." + std::to_string(getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
    return names;
  }

 private:
  fs::path path_;
};

inline std::vector<std::uint8_t> ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Colours far apart from each other, so that a fixture pixel with a little noise still
// maps back to the entry it was drawn from.
inline std::vector<RGBQUAD> SpreadPalette(int entries) {
  std::vector<RGBQUAD> pal(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i) {
    pal[std::size_t(i)].red = std::uint8_t((i & 7) * 36);
    pal[std::size_t(i)].green = std::uint8_t(((i >> 3) & 7) * 36);
    pal[std::size_t(i)].blue = std::uint8_t((i >> 6) * 85);
  }
  return pal;
}

// Palette indices of a frame, row by row from the top.
struct IndexImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> index;
};

inline IndexImage RandomIndices(int w, int h, int entries, unsigned seed) {
  IndexImage img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h)};
  std::mt19937 rng(seed);
  for (auto& v : img.index) v = std::uint8_t(rng() % unsigned(entries));
  return img;
}

// Bands and a moving block: what a reduced video frame looks like.
inline IndexImage PatternIndices(int w, int h, int entries, int shift) {
  IndexImage img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool block = x >= shift && x < shift + w / 3 && y >= h / 4 && y < h / 2;
      img.index[std::size_t(y) * w + x] = std::uint8_t(block ? entries - 1 : ((x + y + shift) / 3) % entries);
    }
  return img;
}

// The 32-bit fixture of an index image: each pixel the palette colour plus noise of up to
// 3 per channel.
inline void Draw32(cDIB& dib, const IndexImage& img, const std::vector<RGBQUAD>& pal, unsigned seed) {
  ASSERT_TRUE(dib.Create(img.width, img.height, 32));
  BitsView2D32 view;
  MapBits32bpp(view, dib);
  std::mt19937 rng(seed);
  auto jitter = [&](std::uint8_t v) { return std::uint8_t(std::clamp(int(v) + int(rng() % 7) - 3, 0, 255)); };
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const RGBQUAD& c = pal[img.index[std::size_t(y) * img.width + x]];
      view(x, y) = Pixel32{jitter(c.blue), jitter(c.green), jitter(c.red), 0};
    }
}

// The reduction by hand: every 32-bit pixel to its nearest palette entry.
inline void Reduce(const cDIB& src32, cDIB& dst8, const std::vector<RGBQUAD>& pal) {
  BitsView2D32 in;
  BitsView2D8 out;
  MapBits32bpp(in, src32);
  MapBits8bpp(out, dst8);
  for (int y = 0; y < src32.Height(); ++y)
    for (int x = 0; x < src32.Width(); ++x) {
      const Pixel32 p = in(x, y);
      int best = 0, bestD = 1 << 30;
      for (int i = 0; i < int(pal.size()); ++i) {
        const int dr = p.red - pal[std::size_t(i)].red, dg = p.green - pal[std::size_t(i)].green,
                  db = p.blue - pal[std::size_t(i)].blue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD) best = i, bestD = d;
      }
      out(x, y) = std::uint8_t(best);
    }
}

// Adds a frame built from a 32-bit fixture of `img`, reduced to `pal`.
inline void AddReducedFrame(cGIF& gif, const IndexImage& img, const std::vector<RGBQUAD>& pal, unsigned seed) {
  ASSERT_TRUE(gif.FrameInsert(std::int16_t(gif.FramesCount() + 1), std::int16_t(img.width), std::int16_t(img.height)));
  cDIB fixture;
  Draw32(fixture, img, pal, seed);
  Reduce(fixture, *gif.FrameDIBXOR(gif.FramesCount()), pal);
}

inline void SetGlobalPalette(cGIF& gif, const std::vector<RGBQUAD>& pal) {
  gif.GlobalPaletteExists(true);
  gif.GlobalPaletteEntries(std::int16_t(pal.size()));
  std::copy(pal.begin(), pal.end(), gif.lpGlobalPalette());
}

inline void SetLocalPalette(cGIF& gif, std::int16_t nFrame, const std::vector<RGBQUAD>& pal) {
  gif.LocalPaletteUsed(nFrame, true);
  gif.LocalPaletteEntries(nFrame, std::int16_t(pal.size()));
  std::copy(pal.begin(), pal.end(), gif.lpLocalPalette(nFrame));
}

inline std::vector<std::uint8_t> FramePixels(const cGIF& gif, std::int16_t nFrame) {
  const cDIB* dib = gif.FrameDIBXOR(nFrame);
  std::vector<std::uint8_t> v;
  for (int y = 0; y < dib->Height(); ++y)
    for (int x = 0; x < dib->Width(); ++x) v.push_back(dib->lpBits()[std::size_t(y) * dib->BytesPerScanline() + x]);
  return v;
}

// ---- giflib ----

struct GifFileDeleter {
  void operator()(GifFileType* g) const {
    int err = 0;
    DGifCloseFile(g, &err);
  }
};
using GifPtr = std::unique_ptr<GifFileType, GifFileDeleter>;

// Opens and slurps a file; null (with a test failure) when giflib refuses it.
inline GifPtr Slurp(const std::string& name) {
  int err = 0;
  GifPtr gif(DGifOpenFileName(name.c_str(), &err));
  EXPECT_NE(gif, nullptr) << GifErrorString(err);
  if (!gif) return nullptr;
  const int rc = DGifSlurp(gif.get());
  EXPECT_EQ(rc, GIF_OK) << GifErrorString(gif->Error);
  if (rc != GIF_OK) return nullptr;
  return gif;
}

// The loop count of the NETSCAPE2.0 block, which giflib files with the first image.
inline std::optional<int> LoopCount(const GifFileType& g) {
  if (g.ImageCount < 1) return std::nullopt;
  const SavedImage& first = g.SavedImages[0];
  for (int k = 0; k + 1 < first.ExtensionBlockCount; ++k) {
    const ExtensionBlock& app = first.ExtensionBlocks[k];
    const ExtensionBlock& sub = first.ExtensionBlocks[k + 1];
    if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
        std::string(reinterpret_cast<const char*>(app.Bytes), 11) == "NETSCAPE2.0" && sub.ByteCount == 3 &&
        sub.Bytes[0] == 1)
      return sub.Bytes[1] | (sub.Bytes[2] << 8);
  }
  return std::nullopt;
}

inline void ExpectColorMap(const ColorMapObject* map, const RGBQUAD* pal, int entries, int size) {
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->ColorCount, size);
  for (int i = 0; i < size; ++i) {
    const GifColorType c = map->Colors[i];
    const RGBQUAD want = i < entries ? pal[i] : RGBQUAD{};
    EXPECT_EQ(c.Red, want.red) << i;
    EXPECT_EQ(c.Green, want.green) << i;
    EXPECT_EQ(c.Blue, want.blue) << i;
  }
}

inline int TableSize(int entries) {
  int n = 1;
  while ((1 << n) < entries) ++n;
  return 1 << n;
}

// Every field a reader sees equals what the model holds.
inline void ExpectDecodesAsModel(const std::string& file, const cGIF& gif) {
  GifPtr g = Slurp(file);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->SWidth, gif.ScreenWidth());
  EXPECT_EQ(g->SHeight, gif.ScreenHeight());
  EXPECT_EQ(g->SBackGroundColor, gif.ScreenBackgroundColorIndex());
  if (gif.GlobalPaletteExists())
    ExpectColorMap(g->SColorMap, gif.lpGlobalPalette(), gif.GlobalPaletteEntries(),
                   TableSize(gif.GlobalPaletteEntries()));
  else
    EXPECT_EQ(g->SColorMap, nullptr);
  ASSERT_EQ(g->ImageCount, gif.FramesCount());
  EXPECT_EQ(LoopCount(*g), std::optional<int>(std::uint16_t(gif.AnimationLoops())));
  for (int frame = 1; frame <= gif.FramesCount(); ++frame) {
    const auto k = std::int16_t(frame);
    SCOPED_TRACE(testing::Message() << "frame " << k);
    const SavedImage& img = g->SavedImages[k - 1];
    const GifImageDesc& d = img.ImageDesc;
    const cDIB* dib = gif.FrameDIBXOR(k);
    EXPECT_EQ(d.Left, std::uint16_t(gif.FrameLeft(k)));
    EXPECT_EQ(d.Top, std::uint16_t(gif.FrameTop(k)));
    ASSERT_EQ(d.Width, dib->Width());
    ASSERT_EQ(d.Height, dib->Height());
    EXPECT_EQ(bool(d.Interlace), gif.FrameInterlaced(k));
    if (gif.LocalPaletteUsed(k)) {
      const GIFFrame* f = gif.Frame(k);
      ExpectColorMap(d.ColorMap, f->LocalPalette.data(), f->LocalPaletteEntries, TableSize(f->LocalPaletteEntries));
    } else {
      EXPECT_EQ(d.ColorMap, nullptr);
    }
    const auto want = FramePixels(gif, k);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), img.RasterBits)) << "pixels differ";

    GraphicsControlBlock gcb{};
    ASSERT_EQ(DGifSavedExtensionToGCB(g.get(), k - 1, &gcb), GIF_OK);
    EXPECT_EQ(gcb.DisposalMode, gif.FrameDisposalMethod(k) & 7);
    EXPECT_EQ(gcb.UserInputFlag, gif.FrameUserInput(k));
    EXPECT_EQ(gcb.DelayTime, std::uint16_t(gif.FrameDelay(k)));
    EXPECT_EQ(gcb.TransparentColor,
              gif.FrameUseTransparentColor(k) ? int(gif.FrameTransparentColorIndex(k)) : NO_TRANSPARENT_COLOR);
  }
}

// gifsicle decodes the whole file (a copy to nowhere) and lists it, without a word of
// complaint: no error, no warning.
inline void ExpectGifsicleAccepts(const std::string& file) {
#ifdef KESTRAVA_GIFSICLE
  const std::string log = file + ".gifsicle.log";
  for (const std::string& args : {" --info '" + file + "' >/dev/null", " '" + file + "' -o /dev/null"}) {
    const std::string cmd = std::string(KESTRAVA_GIFSICLE) + args + " 2>'" + log + "'";
    const int rc = std::system(cmd.c_str());
    const auto complaints = ReadFile(log);
    fs::remove(log);
    EXPECT_EQ(rc, 0) << cmd;
    EXPECT_EQ(std::string(complaints.begin(), complaints.end()), "") << cmd;
  }
#else
  (void)file;
#endif
}

}  // namespace giftest
