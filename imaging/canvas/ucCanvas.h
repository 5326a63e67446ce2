// ucCanvas: the preview canvas widget. It paints its public DIB through the raster layer
// into a screen-format back buffer and shows that buffer; it reports mouse events in image
// pixels. All arithmetic lives in canvas::ucCanvasModel.
#pragma once

#include <QCursor>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "imaging/canvas/ucCanvasModel.h"

// Masks of the mouse events, as the window system passes them.
namespace CanvasMouse {
constexpr short LeftButton = 1, RightButton = 2, MiddleButton = 4;
constexpr short ShiftMask = 1, CtrlMask = 2, AltMask = 4;
}  // namespace CanvasMouse

class ucCanvas : public QWidget {
  Q_OBJECT

 private:
  canvas::ucCanvasModel model_;  // declared first: DIB refers into it

 public:
  explicit ucCanvas(QWidget* parent = nullptr,
                    canvas::CanvasVariant variant = canvas::CanvasVariant::Converter());
  ~ucCanvas() override;

  // The image shown. Users (re)create it, then call Resize and Repaint.
  cDIB& DIB = model_.DIB;

  void Repaint();  // paints at once (when the control is shown)
  void Resize();   // lays out only

  bool Enabled() const { return isEnabled(); }
  void Enabled(bool New_Enabled) { setEnabled(New_Enabled); }
  bool FitMode() const { return model_.FitMode(); }
  void FitMode(bool New_FitMode) { model_.FitMode(New_FitMode); }
  const std::optional<QCursor>& UserIcon() const { return mouseIcon_; }
  void UserIcon(const QCursor& New_MouseIcon);
  std::int32_t WorkMode() const { return model_.WorkMode(); }
  void WorkMode(std::int32_t New_WorkMode);
  std::int32_t Zoom() const { return model_.Zoom(); }
  void Zoom(std::int32_t New_Zoom) { model_.Zoom(New_Zoom); }
  // The editor's build ignores it and always uses the workspace colour.
  raster::Color BackColor() const { return model_.BackColor(); }
  void BackColor(raster::Color New_BackColor);

  const canvas::ucCanvasModel& Model() const { return model_; }
  // The back buffer (32 bpp, the control's size); null before the first paint.
  const raster::Bitmap* BackBuffer() const { return backBitmap_; }

 signals:
  void MouseDown(short Button, short Shift, int x, int y);
  void MouseMove(short Button, short Shift, int x, int y);
  void MouseUp(short Button, short Shift, int x, int y);
  void Scroll();
  // The control's own Resize event (the name Resize is the layout method).
  void Resized();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void PaintView();
  void UpdatePointer();
  bool EnsureBackBuffer();
  void ReleaseBackBuffer();
  void Raise(void (ucCanvas::*signal)(short, short, int, int), short button, const QMouseEvent* event);

  std::optional<QCursor> mouseIcon_;
  raster::DC* backDC_ = nullptr;
  raster::Bitmap* backBitmap_ = nullptr;
  bool backStale_ = true;  // the buffer does not hold the last PaintView
};
