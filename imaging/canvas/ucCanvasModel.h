// The preview canvas without a window: its image, layout, fit and zoom arithmetic, drag
// scrolling, view-to-image conversion, pointer choice and painting onto a raster context.
// The widget ucCanvas hosts one of these and forwards its window events to it.
#pragma once

#include <cstdint>

#include "imaging/dib/cDIB.h"
#include "platform/raster/raster.h"

namespace canvas {

// The system colour of the application workspace, the canvas's default background.
constexpr raster::Color WorkspaceColor = 0x8000000C;

// The converter and the editor build the same canvas; these are the points where they differ.
struct CanvasVariant {
  // True: the background takes BackColor. False: always the workspace colour.
  bool OwnBackColor = true;
  // True: a resize lets pending window events run once before the layout.
  bool YieldBeforeLayout = true;
  // True: a scrollable image in drag-scroll mode shows the open hand (loaded into the
  // mouse icon, replacing any UserIcon) instead of the size-all pointer.
  bool HandWhenScrollable = false;

  static CanvasVariant Converter() { return {}; }
  static CanvasVariant Editor() { return {false, false, true}; }
};

// What UpdatePointer asks the host to show.
enum class Pointer {
  Unchanged,  // custom-pointer mode without a user icon
  Default,    // the arrow
  SizeAll,    // the four-headed arrow
  Custom,     // the mouse icon (UserIcon)
  Hand,       // load the open hand into the mouse icon, then show it
};

// The destination and source rectangles of one paint (origin and extent each).
struct PaintGeometry {
  int dstX = 0, dstY = 0, dstW = 0, dstH = 0;
  int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
  friend bool operator==(const PaintGeometry&, const PaintGeometry&) = default;
};

class ucCanvasModel {
 public:
  explicit ucCanvasModel(CanvasVariant variant = CanvasVariant::Converter()) : variant_(variant) {}

  // The image shown; its users create it at the size they need and draw into it.
  cDIB DIB;

  const CanvasVariant& Variant() const { return variant_; }

  std::int32_t Zoom() const { return zoom_; }
  void Zoom(std::int32_t New_Zoom) { zoom_ = New_Zoom <= 0 ? 1 : New_Zoom; }
  bool FitMode() const { return fitMode_; }
  void FitMode(bool New_FitMode) { fitMode_ = New_FitMode; }
  std::int32_t WorkMode() const { return workMode_; }
  void WorkMode(std::int32_t New_WorkMode) { workMode_ = New_WorkMode; }
  raster::Color BackColor() const { return backColor_; }
  void BackColor(raster::Color New_BackColor) { backColor_ = New_BackColor; }

  // The control's scale width and height in pixels.
  void SetViewSize(int width, int height);
  int ViewWidth() const { return viewW_; }
  int ViewHeight() const { return viewH_; }

  bool HasImage() const { return DIB.hDIB() != nullptr; }

  void UpdateLayout();

  // Mouse handling; positions are control pixels.
  void MouseDown(bool leftButton, double x, double y);
  // True when the scroll position moved: the host then paints and raises Scroll.
  bool DragStep(double x, double y);
  void MouseUp() { dragging_ = false; }

  std::int32_t ViewToImageX(double x) const;
  std::int32_t ViewToImageY(double y) const;

  Pointer UpdatePointer(bool userIconSet) const;

  PaintGeometry Geometry() const;
  // Paints the image and the background onto `dc` (the host's surface of the view size).
  void PaintView(raster::DC* dc) const;
  void PaintBackground(raster::DC* dc) const;

  // Layout state, read by the host and by tests.
  int DrawnLeft() const { return drawnLeft_; }
  int DrawnTop() const { return drawnTop_; }
  int DrawnWidth() const { return drawnW_; }
  int DrawnHeight() const { return drawnH_; }
  std::int32_t ScrollX() const { return scrollX_; }
  std::int32_t ScrollY() const { return scrollY_; }
  std::int32_t MaxX() const { return maxX_; }
  std::int32_t MaxY() const { return maxY_; }
  bool Dragging() const { return dragging_; }
  bool CanScroll() const { return maxX_ != 0 || maxY_ != 0; }

 private:
  // One axis of the zoom-mode layout and of the relative scroll keeping.
  struct Axis {
    std::int32_t& drawnPos;
    std::int32_t& drawnSize;
    std::int32_t& scroll;
    std::int32_t& max;
    float& prevScroll;
    float& prevMax;
  };
  Axis AxisX() { return {drawnLeft_, drawnW_, scrollX_, maxX_, prevScrollX_, prevMaxX_}; }
  Axis AxisY() { return {drawnTop_, drawnH_, scrollY_, maxY_, prevScrollY_, prevMaxY_}; }
  void LayoutZoomAxis(Axis a, int view, int image) const;
  static void KeepRelativeScroll(Axis a);
  std::int32_t ViewToImage(double pos, int drawnPos, int drawnSize, int imageSize, std::int32_t scroll) const;
  raster::Color BackgroundColor() const;

  CanvasVariant variant_;
  std::int32_t zoom_ = 1;
  std::int32_t workMode_ = 0;
  bool fitMode_ = false;
  raster::Color backColor_ = WorkspaceColor;

  int viewW_ = 0, viewH_ = 0;
  std::int32_t drawnLeft_ = 0, drawnTop_ = 0, drawnW_ = 0, drawnH_ = 0;
  std::int32_t scrollX_ = 0, scrollY_ = 0, maxX_ = 0, maxY_ = 0;
  float prevScrollX_ = 0, prevScrollY_ = 0, prevMaxX_ = 0, prevMaxY_ = 0;
  bool dragging_ = false;
  std::int32_t lastMouseX_ = 0, lastMouseY_ = 0;
};

}  // namespace canvas
