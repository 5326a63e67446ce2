#include "imaging/gif/mGIFExt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "imaging/common/ProgressIndicator.h"
#include "imaging/gif/GIFPixels.h"
#include "imaging/gif/cGIF.h"

namespace mGIFExt {

namespace {

using Palette = std::array<RGBQUAD, 256>;

GIFFrame& RecordOf(const cGIF& gif, int n) { return *GIFPixels::Record(gif, std::int16_t(n)); }

bool Is8Bit(const cDIB* image) { return image != nullptr && image->BPP() == 8 && image->lpBits() != nullptr; }

// Frame n's 8-bit image with its pixels, to read or to change; null when it has none.
const cDIB* Image8(const cGIF& gif, int n) {
  const cDIB* image = GIFPixels::Image(gif, RecordOf(gif, n));
  return Is8Bit(image) ? image : nullptr;
}

cDIB* Image8ToChange(const cGIF& gif, int n) {
  std::int32_t w = 0, h = 0;
  if (!GIFPixels::ImageSize8(RecordOf(gif, n), w, h)) return nullptr;
  cDIB* image = GIFPixels::ImageToChange(gif, RecordOf(gif, n));
  return Is8Bit(image) ? image : nullptr;
}

// Calls fn(row) for every row of an 8-bit image; rows are Width bytes, padding left out.
template <typename F>
void ForEachRow(const cDIB& image, F&& fn) {
  BitsView2D8 view;
  MapBits8bpp(view, image);
  for (std::int32_t y = 0; y < view.rows; ++y) fn(view.row(y));
}

void SetColorTable(cDIB& image, const Palette& table) { raster::setDIBColorTable(image.hdc(), 0, 256, table.data()); }

// ---- OptimizePalette ----

void MarkUsed(const cGIF& gif, int n, std::array<bool, 256>& used) {
  const GIFFrame& f = RecordOf(gif, n);
  if (const cDIB* image = Image8(gif, n)) {
    const std::int32_t width = image->Width();
    ForEachRow(*image, [&](const std::uint8_t* row) {
      for (std::int32_t x = 0; x < width; ++x) used[row[x]] = true;
    });
  }
  if (f.UseTransparentColor) used[std::uint8_t(f.TransparentColorIndex)] = true;
}

void Renumber(cGIF& gif, std::int16_t n, const Palette& table, std::int16_t entries,
              const std::array<std::uint8_t, 256>& oldToNew, int oldEntries) {
  GIFFrame& f = RecordOf(gif, n);
  f.LocalPalette = table;
  f.LocalPaletteEntries = entries;
  cDIB* image = Image8ToChange(gif, n);
  if (image == nullptr) return;
  SetColorTable(*image, table);
  const std::int32_t width = image->Width();
  ForEachRow(*image, [&](std::uint8_t* row) {
    for (std::int32_t x = 0; x < width; ++x) row[x] = oldToNew[row[x]];
  });
  // An index outside the old table has no colour; it goes just past the new one, where
  // no pixel lies.
  const int index = std::uint8_t(f.TransparentColorIndex);
  f.TransparentColorIndex = index < oldEntries ? oldToNew[std::size_t(index)] : entries;
  gif.FrameMask(n, std::uint8_t(f.TransparentColorIndex));
}

// ---- OptimizeFrames ----

struct Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
};

// The smallest rectangle holding every marked pixel, searched from each edge inward.
// first(y, x0, x1) gives the first marked x of row y in [x0, x1), or x1 when none;
// end(y, x0, x1) one past the last marked x in [x0, x1), or x0 when none.
template <typename First, typename End>
Rect FindRect(std::int32_t width, std::int32_t height, First&& first, End&& end) {
  std::int32_t top = 0;
  while (top < height && first(top, 0, width) == width) ++top;
  if (top == height) return Rect{};
  std::int32_t bottom = height;
  while (first(bottom - 1, 0, width) == width) --bottom;
  // Each row needs looking at only outside the columns found so far.
  std::int32_t left = width, right = 0;
  for (std::int32_t y = top; y < bottom; ++y) {
    left = first(y, 0, left);
    right = end(y, right, width);
  }
  return Rect{left, top, right, bottom};
}

// With a transparent colour t: the pixels that are not t.
Rect OpaqueRect(const cDIB& image, std::uint8_t t) {
  BitsView2D8 v;
  MapBits8bpp(v, image);
  auto first = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
    const std::uint8_t* row = v.row(y);
    while (x0 < x1 && row[x0] == t) ++x0;
    return x0;
  };
  auto end = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
    const std::uint8_t* row = v.row(y);
    while (x1 > x0 && row[x1 - 1] == t) --x1;
    return x1;
  };
  return FindRect(image.Width(), image.Height(), first, end);
}

// Without: the pixels that differ from the frame before.
Rect ChangedRect(const cDIB& image, const cDIB& before) {
  BitsView2D8 a, b;
  MapBits8bpp(a, image);
  MapBits8bpp(b, before);
  auto first = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
    const std::uint8_t *p = a.row(y), *q = b.row(y);
    if (x0 == 0 && std::memcmp(p, q, std::size_t(x1)) == 0) return x1;
    while (x0 < x1 && p[x0] == q[x0]) ++x0;
    return x0;
  };
  auto end = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
    const std::uint8_t *p = a.row(y), *q = b.row(y);
    while (x1 > x0 && p[x1 - 1] == q[x1 - 1]) --x1;
    return x1;
  };
  return FindRect(image.Width(), image.Height(), first, end);
}

bool OptimizableFrames(const cGIF& gif) {
  const GIFScreenRecord& screen = gif.ScreenRecord();
  for (int n = 1; n <= gif.FramesCount(); ++n) {
    const GIFFrame& f = RecordOf(gif, n);
    std::int32_t w = 0, h = 0;
    if (!GIFPixels::ImageSize8(f, w, h) || f.Left != 0 || f.Top != 0 || w != screen.Width || h != screen.Height)
      return false;
  }
  return gif.FramesCount() > 0;
}

std::int16_t AddDelays(std::int16_t a, std::int16_t b) {
  return std::int16_t(std::clamp(int(a) + int(b), int(INT16_MIN), int(INT16_MAX)));
}

// Keeps the rectangle r of frame n, with the global palette as its image table.
void Crop(cGIF& gif, std::int16_t n, const Rect& r, const Palette& palette, cDIB& spare) {
  GIFFrame& f = RecordOf(gif, n);
  cDIB* changed = Image8ToChange(gif, n);
  if (changed == nullptr) return;
  cDIB& image = *changed;
  SetColorTable(image, palette);
  image.CloneTo(spare);
  const std::int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (image.Create(w, h, 8)) {
    SetColorTable(image, palette);
    BitsView2D8 from, to;
    MapBits8bpp(from, spare);
    MapBits8bpp(to, image);
    for (std::int32_t y = 0; y < h; ++y) std::memcpy(to.row(y), from.row(r.top + y) + r.left, std::size_t(w));
  }
  GIFPixels::SetBlankMask(gif, f, w, h);
  gif.FrameMask(n, std::uint8_t(f.TransparentColorIndex));
  f.Left = std::int16_t(r.left);
  f.Top = std::int16_t(r.top);
  f.DisposalMethod = f.UseTransparentColor ? 3 : 1;
}

}  // namespace

std::uint8_t OptimizePalette(cGIF& oGIF, ProgressIndicator& ProgressBar) {
  const std::int16_t count = oGIF.FramesCount();
  ProgressBar.SetMax(2 * std::int32_t(count));
  if (!oGIF.GlobalPaletteExists()) return 0;
  const int oldEntries = std::clamp<int>(oGIF.GlobalPaletteEntries(), 0, 256);

  std::array<bool, 256> used{};
  for (int n = 1; n <= count; ++n) {
    if (RecordOf(oGIF, n).LocalPaletteUsed) continue;
    ProgressBar.SetValue(n);
    MarkUsed(oGIF, n, used);
  }
  std::array<std::uint8_t, 256> newToOld{}, oldToNew{};
  int usedCount = 0;
  for (int i = 0; i < oldEntries; ++i) {
    if (!used[std::size_t(i)]) continue;
    newToOld[std::size_t(usedCount)] = std::uint8_t(i);
    oldToNew[std::size_t(i)] = std::uint8_t(usedCount++);
  }

  if (usedCount < oldEntries) {
    // One entry used still makes a two-entry table (new-to-old holds 0 for the second);
    // none used keeps old entry 0 alone.
    const int newEntries = usedCount == 1 ? 2 : std::max(usedCount, 1);
    const Palette old = [&] {
      Palette p;
      std::memcpy(p.data(), oGIF.lpGlobalPalette(), sizeof p);
      return p;
    }();
    Palette table{};
    for (int j = 0; j < newEntries; ++j) {
      const RGBQUAD& c = old[newToOld[std::size_t(j)]];
      table[std::size_t(j)] = RGBQUAD{c.blue, c.green, c.red, 0};
    }
    std::memcpy(oGIF.lpGlobalPalette(), table.data(), sizeof table);
    oGIF.GlobalPaletteEntries(std::int16_t(newEntries));
    for (int n = 1; n <= count; ++n) {
      if (RecordOf(oGIF, n).LocalPaletteUsed) continue;
      ProgressBar.SetValue(count + n);
      Renumber(oGIF, std::int16_t(n), table, std::int16_t(newEntries), oldToNew, oldEntries);
    }
    ProgressBar.SetValue(0);
    return std::uint8_t(oldEntries - newEntries);
  }
  ProgressBar.SetValue(0);
  return 0;
}

bool OptimizeFrames(cGIF& oGIF, ProgressIndicator& ProgressBar) {
  if (!OptimizableFrames(oGIF)) return false;
  const std::int16_t count = oGIF.FramesCount();
  Palette palette;
  std::memcpy(palette.data(), oGIF.lpGlobalPalette(), sizeof palette);
  ProgressBar.SetMax(count);
  const bool transparent = RecordOf(oGIF, 1).UseTransparentColor;
  const std::uint8_t t = std::uint8_t(RecordOf(oGIF, 1).TransparentColorIndex);
  const int start = transparent ? 1 : 2;

  // Indexed by frame number; every search sees the frames before any cropping.
  std::vector<Rect> rects(std::size_t(count) + 1);
  for (int k = start; k <= count; ++k) {
    ProgressBar.SetValue(k);
    const cDIB* image = Image8(oGIF, k);
    const cDIB* before = transparent ? nullptr : Image8(oGIF, k - 1);
    if (image == nullptr || (!transparent && before == nullptr)) {
      rects[std::size_t(k)] = Rect{0, 0, oGIF.ScreenRecord().Width, oGIF.ScreenRecord().Height};  // no memory
      continue;
    }
    rects[std::size_t(k)] = transparent ? OpaqueRect(*image, t) : ChangedRect(*image, *before);
  }
  // A first frame with nothing to show has no frame before it to take its delay.
  if (transparent && rects[1].empty()) rects[1] = Rect{0, 0, 1, 1};

  // The frames that change nothing give their delay to the frame before them that stays,
  // and all of them go in one pass.
  std::vector<bool> removed(std::size_t(count), false);
  std::vector<Rect> keptRects(1);
  for (int k = 1, last = 0; k <= count; ++k) {
    if (k >= start && rects[std::size_t(k)].empty()) {
      GIFFrame& before = RecordOf(oGIF, last);
      before.Delay = AddDelays(before.Delay, RecordOf(oGIF, k).Delay);
      removed[std::size_t(k) - 1] = true;
      continue;
    }
    last = k;
    keptRects.push_back(rects[std::size_t(k)]);
  }
  GIFPixels::RemoveFrames(oGIF, removed);
  if (!transparent) RecordOf(oGIF, 1).DisposalMethod = 1;

  cDIB spare;
  for (int k = start; k <= oGIF.FramesCount(); ++k)
    Crop(oGIF, std::int16_t(k), keptRects[std::size_t(k)], palette, spare);
  ProgressBar.SetValue(0);
  return true;
}

void SetTransparency(cGIF& oGIF, bool UseTransparentColor, std::uint8_t TransparentColorIndex,
                     ProgressIndicator& ProgressBar) {
  const std::int16_t count = oGIF.FramesCount();
  ProgressBar.SetMax(count);
  for (int n = 1; n <= count; ++n) {
    ProgressBar.SetValue(n);
    GIFFrame& f = RecordOf(oGIF, n);
    f.UseTransparentColor = UseTransparentColor;
    f.TransparentColorIndex = TransparentColorIndex;
    oGIF.FrameMask(std::int16_t(n), TransparentColorIndex);
  }
  ProgressBar.SetValue(0);
}

}  // namespace mGIFExt
