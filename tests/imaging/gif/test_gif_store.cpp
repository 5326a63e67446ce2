// The compressed frame store against the model as it was: two animations go through the
// same random edits, one with every frame's bitmaps handed out (FrameDIBXOR keeps them
// made for good, as every frame once did), the other kept compressed, its pixels decoded
// into the cache when something reads them. Every getter, every drawn frame and every
// saved byte must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "imaging/common/ProgressIndicator.h"
#include "imaging/gif/GIFPixels.h"
#include "imaging/gif/cGIF.h"
#include "imaging/gif/mGIFExt.h"
#include "tests/imaging/gif/reader_test_support.h"

namespace {

using gifread::Bytes;

struct NoProgress : ProgressIndicator {
  void SetMax(std::int32_t) override {}
  void SetValue(std::int32_t) override {}
};

void HandOutAll(const cGIF& gif) {
  for (int n = 1; n <= gif.FramesCount(); ++n) gif.FrameDIBXOR(std::int16_t(n));
}

Bytes Saved(cGIF& gif) {
  Bytes out;
  return gif.SaveToStream(out) ? out : Bytes{};
}

// What the members that read no pixels give, as text: the first difference tells where.
std::string Settings(const cGIF& g) {
  std::ostringstream s;
  s << g.FramesCount() << " frames, screen " << g.ScreenWidth() << "x" << g.ScreenHeight() << ", global "
    << g.GlobalPaletteExists() << "/" << g.GlobalPaletteEntries() << "/" << g.GlobalPaletteSorted() << "\n";
  for (int i = 0; i < 256; ++i) s << g.GlobalPaletteRGBEntry(std::uint8_t(i)) << " ";
  for (int k = 0; k <= g.FramesCount() + 2; ++k) {
    const auto n = std::int16_t(k);
    s << "\nframe " << k << ": " << g.FrameValid(n) << " delay " << g.FrameDelay(n) << " at " << g.FrameLeft(n) << ","
      << g.FrameTop(n) << " interlaced " << g.FrameInterlaced(n) << " transparent " << g.FrameUseTransparentColor(n)
      << "/" << int(g.FrameTransparentColorIndex(n)) << " disposal " << int(g.FrameDisposalMethod(n)) << " input "
      << g.FrameUserInput(n) << " local " << g.LocalPaletteUsed(n) << "/" << g.LocalPaletteSorted(n) << "/"
      << g.LocalPaletteEntries(n) << ":";
    if (g.FrameValid(n))
      for (int i = 0; i < 256; ++i) s << " " << g.LocalPaletteRGBEntry(n, std::uint8_t(i));
  }
  return s.str();
}

// Frame n drawn over a grey picture of twice the screen's size, at scale 1 and, cropped
// to the screen, at scale 2.
Bytes Drawn(const cGIF& g, std::int16_t n) {
  cDIB canvas;
  if (!canvas.Create(std::max<int>(2 * g.ScreenWidth(), 1), std::max<int>(2 * g.ScreenHeight(), 1), 32)) return {};
  std::memset(canvas.lpBits(), 0x77, std::size_t(canvas.Size()));
  Bytes out;
  out.push_back(g.FrameDraw(canvas.hdc(), n, 1, 2, 1.0f, false));
  out.push_back(g.FrameDraw(canvas.hdc(), n, 0, 0, 2.0f, true));
  out.insert(out.end(), canvas.lpBits(), canvas.lpBits() + canvas.Size());
  return out;
}

// The image and mask objects, bytes and tables, once the store's frames are handed out.
std::string Objects(const cGIF& g) {
  std::string s;
  auto add = [&s](const cDIB* d) {
    if (d == nullptr) {
      s += "none;";
      return;
    }
    s += std::to_string(d->Width()) + "x" + std::to_string(d->Height()) + "x" + std::to_string(d->BPP()) + ":";
    if (d->lpBits()) s.append(reinterpret_cast<const char*>(d->lpBits()), std::size_t(d->Size()));
    std::vector<std::uint8_t> table;
    d->GetPalette(table);
    s.append(table.begin(), table.end());
    s += ";";
  };
  for (int n = 1; n <= g.FramesCount() + 1; ++n) {
    add(g.FrameDIBXOR(std::int16_t(n)));
    add(g.FrameDIBAND(std::int16_t(n)));
  }
  return s;
}

// An animation of `frames` frames; full-screen ones at (0, 0) when `fullScreen`, which
// the frame optimiser takes, else of many sizes and places, some with their own table,
// some interlaced, some transparent.
Bytes Animation(std::mt19937& random, int frames, bool fullScreen) {
  constexpr int kWidth = 13, kHeight = 9;
  gifread::EncGif spec{kWidth, kHeight, 16, int(random() % 3), true, {}};
  for (int k = 0; k < frames; ++k) {
    const int w = fullScreen ? kWidth : 1 + int(random() % kWidth);
    const int h = fullScreen ? kHeight : 1 + int(random() % kHeight);
    gifread::EncFrame f = gifread::TestFrame(w, h, 12, unsigned(random() % 100000), !fullScreen && random() % 4 == 0);
    // Runs of one frame repeated, which the frame optimiser merges.
    if (fullScreen && k > 0 && random() % 3 == 0) f.pixels = spec.frames.back().pixels;
    if (!fullScreen) {
      f.left = int(random() % 4);
      f.top = int(random() % 3);
      if (random() % 5 == 0) f.localEntries = 8;
    }
    if (random() % 4 == 0) f.transparent = int(random() % 8);
    f.delay = int(random() % 50);
    f.disposal = int(random() % 4);
    spec.frames.push_back(std::move(f));
  }
  return gifread::GiflibEncode(spec);
}

// One random edit, made on both animations alike.
using Edit = std::function<void(cGIF&, bool plain)>;

Edit RandomEdit(std::mt19937& random, int frames) {
  const auto n = std::int16_t(int(random() % unsigned(std::max(frames, 1) + 1)) + (random() % 8 == 0 ? 2 : 0));
  const auto index = std::uint8_t(random() % 20);
  const bool flag = random() % 2 == 0;
  const auto size = std::int16_t(1 + random() % 14);
  switch (random() % 12) {
    case 0:
      return [=](cGIF& g, bool) {
        NoProgress p;
        mGIFExt::SetTransparency(g, flag, index, p);
      };
    case 1:
      return [=](cGIF& g, bool) {
        g.FrameUseTransparentColor(n, flag);
        g.FrameTransparentColorIndex(n, index);
        g.FrameMask(n, index);
      };
    case 2:
      return [](cGIF& g, bool) {
        NoProgress p;
        mGIFExt::OptimizePalette(g, p);
      };
    case 3:
      return [](cGIF& g, bool) {
        NoProgress p;
        mGIFExt::OptimizeFrames(g, p);
      };
    case 4:
      return [=](cGIF& g, bool) { g.FrameRemove(n); };
    case 5:
      return [=](cGIF& g, bool) { flag ? g.FrameMoveUp(n) : g.FrameMoveDown(n); };
    case 6:
      return [=](cGIF& g, bool plain) {
        const std::int16_t at = n > g.FramesCount() || g.FramesCount() == 0 ? std::int16_t(g.FramesCount() + 1) : n;
        if (g.FrameInsert(n, size, std::int16_t(size / 2 + 1)) && plain) g.FrameDIBXOR(at);
      };
    case 7:
      return [=](cGIF& g, bool) { g.FrameInterlaced(n, flag); };
    case 8:
      return [=](cGIF& g, bool) { g.GlobalPaletteEntries(std::int16_t(2 + index % 15)); };
    case 9:
      return [=](cGIF& g, bool) {
        g.LocalPaletteUsed(n, flag);
        g.LocalPaletteEntries(n, std::int16_t(2 + index));
      };
    case 10:
      return [=](cGIF& g, bool) {
        g.FrameLeft(n, std::int16_t(index % 5));
        g.FrameDelay(n, std::int16_t(index * 3));
        g.FrameDisposalMethod(n, std::uint8_t(index % 4));
      };
    default:
      return [](cGIF& g, bool plain) {
        // Read back what it saves, as a program reading its own file would.
        Bytes saved = Saved(g);
        if (!saved.empty() && g.LoadFromStream(saved) && plain) HandOutAll(g);
      };
  }
}

void ExpectSame(cGIF& plain, cGIF& store, const std::string& when) {
  SCOPED_TRACE(when);
  ASSERT_EQ(Settings(plain), Settings(store));
  for (int n = 0; n <= plain.FramesCount() + 1; ++n)
    ASSERT_EQ(Drawn(plain, std::int16_t(n)), Drawn(store, std::int16_t(n))) << n;
  ASSERT_EQ(Saved(plain), Saved(store));
}

TEST(GifStore, RandomEditsGiveWhatThePlainModelGives) {
  for (const bool fullScreen : {true, false}) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE((fullScreen ? "full-screen frames, seed " : "frames of many sizes, seed ") + std::to_string(seed));
      std::mt19937 random(seed);
      // More frames than the cache keeps, so that frames are dropped, encoded and decoded
      // again along the way.
      const Bytes file = Animation(random, 70 + int(seed % 3) * 10, fullScreen);
      ASSERT_FALSE(file.empty());
      cGIF plain, store;
      ASSERT_TRUE(plain.LoadFromStream(file));
      ASSERT_TRUE(store.LoadFromStream(file));
      HandOutAll(plain);
      ExpectSame(plain, store, "as read");
      for (int step = 0; step < 40; ++step) {
        const Edit edit = RandomEdit(random, plain.FramesCount());
        edit(plain, true);
        edit(store, false);
        ExpectSame(plain, store, "after edit " + std::to_string(step));
      }
      EXPECT_EQ(Objects(plain), Objects(store));
    }
  }
}

// A frame whose pixels an optimiser changed while the frame was not held by anyone is
// written with its new pixels, also once the cache has dropped and encoded it.
TEST(GifStore, ChangedPixelsAreWrittenAfterTheCacheDroppedThem) {
  std::mt19937 random(99);
  const Bytes file = Animation(random, 150, true);
  cGIF gif;
  ASSERT_TRUE(gif.LoadFromStream(file));
  NoProgress p;
  ASSERT_GT(mGIFExt::OptimizePalette(gif, p), 0) << "16 entries, fewer used";
  const Bytes saved = Saved(gif);
  const auto ref = gifread::GiflibDecode(saved);
  ASSERT_TRUE(ref.has_value());
  cGIF plain;
  ASSERT_TRUE(plain.LoadFromStream(file));
  HandOutAll(plain);
  mGIFExt::OptimizePalette(plain, p);
  ASSERT_EQ(ref->frames.size(), std::size_t(plain.FramesCount()));
  for (std::int16_t n = 1; n <= plain.FramesCount(); ++n) {
    const cDIB& image = *plain.FrameDIBXOR(n);
    Bytes pixels;
    for (int y = 0; y < image.Height(); ++y)
      pixels.insert(pixels.end(), image.lpBits() + std::size_t(y) * image.BytesPerScanline(),
                    image.lpBits() + std::size_t(y) * image.BytesPerScanline() + image.Width());
    ASSERT_EQ(ref->frames[std::size_t(n) - 1].pixels, pixels) << n;
  }
}

// What the transparency pass changes of a stored frame (its table and mask, not its
// pixels) leaves its code stream to be copied, and no frame is decoded to save it.
TEST(GifStore, TheTransparencyPassAndSavesDecodeNothing) {
  std::mt19937 random(5);
  const Bytes file = Animation(random, 90, true);
  cGIF gif;
  ASSERT_TRUE(gif.LoadFromStream(file));
  const Bytes first = Saved(gif);  // a read stream is written again by our encoder once
  NoProgress p;
  mGIFExt::SetTransparency(gif, true, 3, p);
  // Frame 1 back in the cache ahead of the frames the first save left there: a save that
  // decoded every frame would leave the last ones in the cache instead.
  ASSERT_NE(GIFPixels::Image(gif, *GIFPixels::Record(gif, 1)), nullptr);
  // More frames than the cache holds: most have no objects, and none may get any.
  std::vector<bool> made;
  for (std::int16_t n = 1; n <= gif.FramesCount(); ++n) made.push_back(GIFPixels::Record(gif, n)->DIBXOR != nullptr);
  ASSERT_LT(std::count(made.begin(), made.end(), true), 70);
  const Bytes second = Saved(gif);
  for (std::int16_t n = 1; n <= gif.FramesCount(); ++n) {
    const GIFFrame& f = *GIFPixels::Record(gif, n);
    EXPECT_EQ(f.DIBXOR != nullptr, made[std::size_t(n) - 1]) << n;
    EXPECT_EQ(f.DIBAND, nullptr) << n;
    EXPECT_EQ(f.Store.ImageKind, GIFFrameStore::Image::Coded) << n;
    EXPECT_TRUE(f.Store.Stream.Ours) << n;
    EXPECT_EQ(f.Store.MaskKind, GIFFrameStore::Mask::Index) << n;
  }
  cGIF plain;
  ASSERT_TRUE(plain.LoadFromStream(file));
  HandOutAll(plain);
  EXPECT_EQ(Saved(plain), first);
  mGIFExt::SetTransparency(plain, true, 3, p);
  EXPECT_EQ(Saved(plain), second);
}

// A mask made from the image's pixels stays as it was made when the pixels change
// afterwards, as a mask object would.
TEST(GifStore, AMaskKeepsThePixelsItWasMadeFrom) {
  // Index 2 transparent, at (1, 0), (3, 0) and (0, 1).
  const Bytes file = gifread::GiflibEncode(
      gifread::EncGif{4, 2, 4, -1, true, {gifread::EncFrame{0, 0, 4, 2, false, 0, 2, 0, 0, {0, 2, 1, 2, 2, 3, 0, 0}}}});
  cGIF gif;
  ASSERT_TRUE(gif.LoadFromStream(file));
  GIFFrame& f = *GIFPixels::Record(gif, 1);
  ASSERT_EQ(f.Store.MaskKind, GIFFrameStore::Mask::Index);
  cDIB* image = GIFPixels::ImageToChange(gif, f);
  ASSERT_NE(image, nullptr);
  std::memset(image->lpBits(), 2, std::size_t(image->Size()));
  const cDIB* mask = GIFPixels::Mask(gif, f);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->lpBits()[0], 0x50);  // 0 1 0 1: where index 2 was
  EXPECT_EQ(mask->lpBits()[mask->BytesPerScanline()], 0x80);
}

// A frame's size is told from the store, as FrameDIBXOR's object would tell it, and no
// bitmap is made for it.
TEST(GifStore, SizesAreToldWithoutMakingBitmaps) {
  const Bytes file = gifread::GiflibEncode(gifread::EncGif{
      8, 6, 4, -1, true, {gifread::TestFrame(5, 3, 4, 1), gifread::TestFrame(8, 6, 4, 2), gifread::TestFrame(1, 1, 4, 3)}});
  cGIF gif, plain;
  ASSERT_TRUE(gif.LoadFromStream(file));
  ASSERT_TRUE(plain.LoadFromStream(file));
  ASSERT_TRUE(gif.FrameInsert(9, 7, 2));
  ASSERT_TRUE(plain.FrameInsert(9, 7, 2));
  for (int n = 0; n <= 5; ++n) {
    SCOPED_TRACE(n);
    std::int32_t w = -1, h = -1;
    const bool told = gif.FrameImageSize(std::int16_t(n), w, h);
    const cDIB* image = plain.FrameDIBXOR(std::int16_t(n));
    ASSERT_EQ(told, image != nullptr);
    if (image) {
      EXPECT_EQ(w, image->Width());
      EXPECT_EQ(h, image->Height());
      EXPECT_EQ(GIFPixels::Record(gif, std::int16_t(n))->DIBXOR, nullptr);
    }
  }
}

// 32767 frames read into the store: the frames and their settings all there, each one
// drawn as the plain model draws it, and saved to the same bytes.
TEST(GifStore, TheLongestAnimationInTheStore) {
  gifread::EncGif spec{3, 2, 4, -1, true, {}};
  for (int k = 0; k < 32767; ++k) {
    spec.frames.push_back(gifread::EncFrame{0, 0, 3, 2, false, 0, k % 7 == 0 ? 2 : -1, k % 100, 0, {}});
    spec.frames.back().pixels = {std::uint8_t(k % 4), 1, 2, 3, 0, 1};
  }
  const Bytes file = gifread::GiflibEncode(spec);
  cGIF store, plain;
  ASSERT_TRUE(store.LoadFromStream(file));
  ASSERT_TRUE(plain.LoadFromStream(file));
  ASSERT_EQ(store.FramesCount(), 32767);
  HandOutAll(plain);
  for (std::int16_t n : {1, 2, 7, 8, 16384, 32766, 32767}) ASSERT_EQ(Drawn(plain, n), Drawn(store, n)) << n;
  NoProgress p;
  mGIFExt::SetTransparency(store, true, 1, p);
  mGIFExt::SetTransparency(plain, true, 1, p);
  EXPECT_EQ(Settings(plain), Settings(store));
  EXPECT_EQ(Saved(plain), Saved(store));
  ASSERT_TRUE(mGIFExt::OptimizeFrames(store, p));
  ASSERT_TRUE(mGIFExt::OptimizeFrames(plain, p));
  EXPECT_EQ(Settings(plain), Settings(store));
  EXPECT_EQ(Saved(plain), Saved(store));
}

}  // namespace
