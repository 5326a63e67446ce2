// What a save and a second read must keep of an animation, for the reader tests and the
// reader's fuzz target. No test framework here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "imaging/gif/cGIF.h"

namespace gifread {

// Equal when both images are missing. Otherwise the sizes must match, both images must be `bpp`
// deep, and the pixel bytes of every row must match, with row padding left out.
inline bool SamePixels(const cDIB* a, const cDIB* b, int bpp) {
  if ((a == nullptr) != (b == nullptr)) return false;
  if (a == nullptr) return true;
  if (a->Width() != b->Width() || a->Height() != b->Height() || a->BPP() != bpp || b->BPP() != bpp) return false;
  // Bits per row rounded up to whole bytes; for 8 bits this is the width.
  const std::size_t rowBytes = (std::size_t(a->Width()) * std::size_t(bpp) + 7) / 8;
  for (int y = 0; y < a->Height(); ++y) {
    const std::uint8_t* p = a->lpBits() + std::size_t(y) * std::size_t(a->BytesPerScanline());
    const std::uint8_t* q = b->lpBits() + std::size_t(y) * std::size_t(b->BytesPerScanline());
    // A 1-bit row's last byte may hold bits past the width.
    const std::size_t whole = bpp == 1 ? std::size_t(a->Width()) / 8 : rowBytes;
    if (std::memcmp(p, q, whole) != 0) return false;
    if (bpp == 1 && a->Width() % 8 != 0) {
      // Pixels fill the last byte from its high bit down: a width of 10 leaves 2 pixels, giving
      // the mask 0xFF << 6 = 0xC0.
      const std::uint8_t mask = std::uint8_t(0xFF << (8 - a->Width() % 8));
      if ((p[whole] & mask) != (q[whole] & mask)) return false;
    }
  }
  return true;
}

// Empty when `b` (read back from a save of `a`) holds what `a` holds, else the first
// difference.
inline std::string CompareRoundTrip(const cGIF& a, const cGIF& b) {
  // Returns its text unchanged. An empty string means no difference was found, so every message
  // must be non-empty.
  auto differ = [](const std::string& what) { return what; };
  if (a.FramesCount() != b.FramesCount()) return differ("frame count");
  if (a.ScreenWidth() != b.ScreenWidth() || a.ScreenHeight() != b.ScreenHeight()) return differ("screen size");
  if (a.ScreenBackgroundColorIndex() != b.ScreenBackgroundColorIndex()) return differ("background index");
  if (a.ScreenRecord().AspectByte != b.ScreenRecord().AspectByte) return differ("aspect byte");
  if (a.GlobalPaletteExists() != b.GlobalPaletteExists()) return differ("global palette flag");
  // The sorted flag and the entries are compared only when a global table exists.
  if (a.GlobalPaletteExists()) {
    if (a.GlobalPaletteSorted() != b.GlobalPaletteSorted()) return differ("global sorted flag");
    if (a.GlobalPaletteEntries() != b.GlobalPaletteEntries()) return differ("global entries");
    for (int i = 0; i < a.GlobalPaletteEntries(); ++i) {
      const RGBQUAD &p = a.lpGlobalPalette()[i], &q = b.lpGlobalPalette()[i];
      if (p.red != q.red || p.green != q.green || p.blue != q.blue) return differ("global entry " + std::to_string(i));
    }
  }
  // The loop count is compared only when there are frames.
  if (a.FramesCount() > 0 && a.AnimationLoops() != b.AnimationLoops()) return differ("loop count");
  // Frames are numbered from 1 through FramesCount.
  for (int frame = 1; frame <= a.FramesCount(); ++frame) {
    const auto n = std::int16_t(frame);
    const GIFFrame &f = *a.Frame(n), &g = *b.Frame(n);
    const std::string at = " of frame " + std::to_string(n);
    if (f.Left != g.Left || f.Top != g.Top) return differ("position" + at);
    if (f.Interlaced != g.Interlaced) return differ("interlace" + at);
    if (f.UseTransparentColor != g.UseTransparentColor) return differ("transparency" + at);
    if (f.UseTransparentColor && std::uint8_t(f.TransparentColorIndex) != std::uint8_t(g.TransparentColorIndex))
      return differ("transparent index" + at);
    if (f.Delay != g.Delay || f.DisposalMethod != g.DisposalMethod || f.UserInput != g.UserInput)
      return differ("control fields" + at);
    if (f.LocalPaletteUsed != g.LocalPaletteUsed) return differ("local table flag" + at);
    if (f.LocalPaletteUsed) {
      if (f.LocalPaletteSorted != g.LocalPaletteSorted || f.LocalPaletteEntries != g.LocalPaletteEntries)
        return differ("local table" + at);
      // Both frames hold this many entries, as the check above makes sure.
      for (int i = 0; i < f.LocalPaletteEntries; ++i) {
        const RGBQUAD &p = f.LocalPalette[std::size_t(i)], &q = g.LocalPalette[std::size_t(i)];
        if (p.red != q.red || p.green != q.green || p.blue != q.blue) return differ("local entry" + at);
      }
    }
    const cDIB *ia = f.DIBXOR.get(), *ib = g.DIBXOR.get();
    // Size is compared here only when both frames have an image; SamePixels handles the case where
    // only one does.
    if (ia && ib && (ia->Width() != ib->Width() || ia->Height() != ib->Height())) return differ("size" + at);
    if (!SamePixels(ia, ib, 8)) return differ("pixels" + at);
    // The transparency mask is compared as a 1-bit image, so only its bits inside the width count.
    if (!SamePixels(f.DIBAND.get(), g.DIBAND.get(), 1)) return differ("mask" + at);
  }
  return {};
}

}  // namespace gifread
