// A progress bar of a given size with its buffer made, and its pixels as 0x00RRGGBB.
#pragma once

#include <cstdint>

#include "repair/progressbar/XP_ProgressBar.h"
#include "tests/support/TestSupport.h"

namespace bartest {

// The bar colour of the repair window: green 192.
constexpr raster::Color kGreen = 49152;

// A colour of the control (0x00BBGGRR) as the surface holds it (0x00RRGGBB).
constexpr std::uint32_t xrgb(raster::Color c) {
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// The bar as a child of a hidden host form, as the repair window holds it.
struct Bar {
  explicit Bar(int w = 313, int h = 20) : host((TestApp(), nullptr)) {
    bar = new XP_ProgressBar(&host);
    bar->resize(w, h);
    bar->hdc(nullptr);  // as a resize: the buffer for the new size
    bar->Color(kGreen);
  }
  // Percent p through Value with Max 100.
  void percent(int p) { bar->Value(p); }
  void draw(int style, int p) {
    bar->Scrolling(style);
    percent(p);
  }
  std::uint32_t at(int x, int y) const { return pixel(bar->BufferDC(), x, y); }
  static std::uint32_t pixel(raster::DC* dc, int x, int y) {
    const raster::Bitmap* b = dc->bitmap();
    const std::uint8_t* row = b->row(y) + 4 * x;
    return std::uint32_t(row[0]) | std::uint32_t(row[1]) << 8 | std::uint32_t(row[2]) << 16;
  }
  QWidget host;
  XP_ProgressBar* bar;
};

}  // namespace bartest
