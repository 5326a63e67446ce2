#include "imaging/canvas/ucCanvasModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "imaging/common/Rounding.h"

namespace canvas {
namespace {

std::int32_t ClampToInt32(std::int64_t v) {
  return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max()));
}

// Floor division for a positive divisor.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Whole-number doubles to 32 bits, saturating (a huge zoom must not overflow).
std::int32_t SaturateToInt32(double v) {
  if (!(v > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (v >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return std::int32_t(v);
}

std::int32_t RoundToInt32(double v) { return SaturateToInt32(RoundHalfEvenD(v)); }

}  // namespace

void ucCanvasModel::SetViewSize(int width, int height) {
  viewW_ = std::max(width, 0);
  viewH_ = std::max(height, 0);
}

void ucCanvasModel::LayoutZoomAxis(Axis a, int view, int image) const {
  std::int64_t zoomed = std::int64_t(image) * zoom_;
  if (view >= zoomed) {
    a.max = 0;
    a.drawnSize = ClampToInt32(zoomed);
  } else {
    a.max = ClampToInt32(zoomed - view);
    a.drawnSize = view;
  }
  a.drawnPos = (view - a.drawnSize) / 2;
}

// A new layout keeps the view's place relative to the scroll range; after a layout
// without a range (the first one included) it centres the view.
void ucCanvasModel::KeepRelativeScroll(Axis a) {
  std::int64_t range = std::int64_t(RoundHalfEvenD(a.prevMax));
  if (a.prevMax != 0 && range != 0) {
    std::int64_t scaled = std::int64_t(RoundHalfEvenD(double(a.prevScroll) * double(a.max)));
    a.scroll = ClampToInt32(scaled / range);
  } else {
    a.scroll = a.max / 2;
  }
  a.scroll = std::clamp(a.scroll, 0, a.max);
  a.prevScroll = float(a.scroll);
  a.prevMax = float(a.max);
}

void ucCanvasModel::UpdateLayout() {
  if (!HasImage()) {
    drawnW_ = 0;
    drawnH_ = 0;
    return;
  }
  if (fitMode_) {
    // The scroll ranges stay as the last zoom-mode layout left them.
    DIB.GetBestFitInfo(viewW_, viewH_, drawnLeft_, drawnTop_, drawnW_, drawnH_, false);
  } else {
    LayoutZoomAxis(AxisX(), viewW_, DIB.Width());
    LayoutZoomAxis(AxisY(), viewH_, DIB.Height());
  }
  KeepRelativeScroll(AxisX());
  KeepRelativeScroll(AxisY());
}

void ucCanvasModel::MouseDown(bool leftButton, double x, double y) {
  dragging_ = leftButton;
  lastMouseX_ = RoundToInt32(x);
  lastMouseY_ = RoundToInt32(y);
}

// The image follows the pointer. The mode is not tested: in fit mode the step moves the
// stored position within the ranges of the last zoom-mode layout.
bool ucCanvasModel::DragStep(double x, double y) {
  if (!dragging_ || workMode_ != 0) return false;
  scrollX_ = std::clamp(RoundToInt32(double(lastMouseX_) - x + scrollX_), 0, maxX_);
  scrollY_ = std::clamp(RoundToInt32(double(lastMouseY_) - y + scrollY_), 0, maxY_);
  lastMouseX_ = RoundToInt32(x);
  lastMouseY_ = RoundToInt32(y);
  bool moved = float(scrollX_) != prevScrollX_ || float(scrollY_) != prevScrollY_;
  prevScrollX_ = float(scrollX_);
  prevScrollY_ = float(scrollY_);
  return moved;
}

std::int32_t ucCanvasModel::ViewToImage(double pos, int drawnPos, int drawnSize, int imageSize,
                                        std::int32_t scroll) const {
  if (!HasImage()) return 0;
  std::int64_t p = RoundToInt32(pos);
  if (fitMode_) {
    double scale = double(drawnSize) / double(imageSize);
    if (scale == 0.0) return 0;  // a control of no size shows nothing to point at
    return SaturateToInt32(std::floor(double(p - drawnPos) / scale));
  }
  return ClampToInt32(FloorDiv(std::int64_t(scroll) + p - drawnPos, zoom_));
}

std::int32_t ucCanvasModel::ViewToImageX(double x) const {
  return ViewToImage(x, drawnLeft_, drawnW_, DIB.Width(), scrollX_);
}

std::int32_t ucCanvasModel::ViewToImageY(double y) const {
  return ViewToImage(y, drawnTop_, drawnH_, DIB.Height(), scrollY_);
}

Pointer ucCanvasModel::UpdatePointer(bool userIconSet) const {
  if (workMode_ != 0) return userIconSet ? Pointer::Custom : Pointer::Unchanged;
  if (!fitMode_ && CanScroll()) return variant_.HandWhenScrollable ? Pointer::Hand : Pointer::SizeAll;
  return Pointer::Default;
}

// In zoom mode with a scroll range only the visible part is copied, plus the partly
// visible image pixels at both edges; the destination may run past the control's edge.
PaintGeometry ucCanvasModel::Geometry() const {
  PaintGeometry g;
  auto axis = [&](std::int32_t max, std::int32_t scroll, int drawnPos, int drawnSize, int imageSize, int& dst,
                  int& dstSize, int& src, int& srcSize) {
    if (fitMode_ || max == 0) {
      dst = drawnPos;
      dstSize = drawnSize;
      src = 0;
      srcSize = imageSize;
    } else {
      src = scroll / zoom_;
      srcSize = drawnSize / zoom_ + 2;
      dst = drawnPos - scroll % zoom_;
      dstSize = ClampToInt32(std::int64_t(srcSize) * zoom_);
    }
  };
  axis(maxX_, scrollX_, drawnLeft_, drawnW_, DIB.Width(), g.dstX, g.dstW, g.srcX, g.srcW);
  axis(maxY_, scrollY_, drawnTop_, drawnH_, DIB.Height(), g.dstY, g.dstH, g.srcY, g.srcH);
  return g;
}

void ucCanvasModel::PaintView(raster::DC* dc) const {
  PaintBackground(dc);
  if (!HasImage()) return;
  PaintGeometry g = Geometry();
  DIB.Stretch(dc, g.dstX, g.dstY, g.dstW, g.dstH, g.srcX, g.srcY, g.srcW, g.srcH, raster::rop::SrcCopy);
}

raster::Color ucCanvasModel::BackgroundColor() const {
  return variant_.OwnBackColor ? backColor_ : WorkspaceColor;
}

void ucCanvasModel::PaintBackground(raster::DC* dc) const {
  raster::Color color = 0;
  if (dc == nullptr || !raster::translateColor(BackgroundColor(), color)) return;
  raster::Region* outside = raster::createRectRegion({0, 0, viewW_, viewH_});
  raster::Region* image =
      raster::createRectRegion({drawnLeft_, drawnTop_, drawnLeft_ + drawnW_, drawnTop_ + drawnH_});
  raster::Brush* brush = raster::createSolidBrush(color);
  raster::combineRegion(outside, outside, image, raster::RegionCombine::Diff);
  raster::fillRegion(dc, outside, brush);
  raster::deleteObject(brush);
  raster::deleteObject(image);
  raster::deleteObject(outside);
}

}  // namespace canvas
