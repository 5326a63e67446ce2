/*
 * Hosts a ucCanvasModel and turns its work into a widget. PaintView paints the model into a raster
 * back buffer at once, and paintEvent then shows that buffer. backStale_ records when the buffer
 * no longer matches the model, so that paintEvent repaints it first. Mouse events reach the model
 * before the matching signal is raised, so the signal carries image pixels computed with the
 * scroll position that is already up to date.
 */
#include "imaging/canvas/ucCanvas.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "imaging/canvas/CanvasCursors.h"

namespace {

// Press and release pass the single button that changed; a move passes every button held.
short ButtonMask(Qt::MouseButtons buttons) {
  short mask = 0;
  if (buttons & Qt::LeftButton) mask |= CanvasMouse::LeftButton;
  if (buttons & Qt::RightButton) mask |= CanvasMouse::RightButton;
  if (buttons & Qt::MiddleButton) mask |= CanvasMouse::MiddleButton;
  return mask;
}

short ShiftMask(Qt::KeyboardModifiers modifiers) {
  short mask = 0;
  if (modifiers & Qt::ShiftModifier) mask |= CanvasMouse::ShiftMask;
  if (modifiers & Qt::ControlModifier) mask |= CanvasMouse::CtrlMask;
  if (modifiers & Qt::AltModifier) mask |= CanvasMouse::AltMask;
  return mask;
}

}  // namespace

ucCanvas::ucCanvas(QWidget* parent, canvas::CanvasVariant variant) : QWidget(parent), model_(variant) {
  setMouseTracking(true);  // moves are reported without a button held, too
  // paintEvent covers the whole widget with Source composition, so Qt need not clear the
  // background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
}

ucCanvas::~ucCanvas() { ReleaseBackBuffer(); }

void ucCanvas::Repaint() { PaintView(); }

// Changing the view size can open or close a scroll range, and the pointer depends on that range.
void ucCanvas::Resize() {
  model_.SetViewSize(width(), height());
  model_.UpdateLayout();
  UpdatePointer();
}

void ucCanvas::UserIcon(const QCursor& New_MouseIcon) {
  mouseIcon_ = New_MouseIcon;
  UpdatePointer();
}

void ucCanvas::WorkMode(std::int32_t New_WorkMode) {
  model_.WorkMode(New_WorkMode);
  UpdatePointer();
}

void ucCanvas::BackColor(raster::Color New_BackColor) {
  model_.BackColor(New_BackColor);
  Repaint();
}

void ucCanvas::UpdatePointer() {
  switch (model_.UpdatePointer(mouseIcon_.has_value())) {
    case canvas::Pointer::Unchanged:
      break;
    case canvas::Pointer::Default:
      setCursor(Qt::ArrowCursor);
      break;
    case canvas::Pointer::SizeAll:
      setCursor(Qt::SizeAllCursor);
      break;
    case canvas::Pointer::Custom:
      setCursor(*mouseIcon_);
      break;
    case canvas::Pointer::Hand:
      // The open hand replaces any icon set through UserIcon.
      mouseIcon_ = canvas::OpenHandCursor();
      setCursor(*mouseIcon_);
      break;
  }
}

// The buffer is kept while its size matches the widget. A zero-sized widget, or any raster object
// that fails to be created, leaves no buffer at all and returns false.
bool ucCanvas::EnsureBackBuffer() {
  int w = width(), h = height();
  if (backBitmap_ != nullptr && backBitmap_->width() == w && backBitmap_->height() == h) return true;
  ReleaseBackBuffer();
  if (w <= 0 || h <= 0) return false;
  backDC_ = raster::createMemoryDC();
  backBitmap_ = raster::createCompatibleBitmap(w, h);
  if (backDC_ == nullptr || backBitmap_ == nullptr || backDC_->selectBitmap(backBitmap_) == nullptr) {
    ReleaseBackBuffer();
    return false;
  }
  return true;
}

void ucCanvas::ReleaseBackBuffer() {
  raster::deleteObject(backDC_);  // deselects the bitmap first
  raster::deleteObject(backBitmap_);
  backDC_ = nullptr;
  backBitmap_ = nullptr;
  // Any new buffer starts stale until something paints into it.
  backStale_ = true;
}

// Paints into the back buffer at once and asks for the buffer to be shown. A control that
// its container hides is not painted; the next paint event catches up.
void ucCanvas::PaintView() {
  if (isHidden()) {
    backStale_ = true;
    return;
  }
  model_.SetViewSize(width(), height());
  // When this fails, backStale_ is still true from the release, so the next paint event tries
  // again.
  if (!EnsureBackBuffer()) return;
  model_.PaintView(backDC_);
  backStale_ = false;
  // The paint event that update() schedules finds the buffer fresh and only copies it to the
  // screen.
  update();
}

void ucCanvas::paintEvent(QPaintEvent*) {
  // This also catches a paint event that arrives before the resize has repainted the buffer.
  if (backStale_ || backBitmap_ == nullptr || backBitmap_->width() != width() ||
      backBitmap_->height() != height()) {
    model_.SetViewSize(width(), height());
    if (!EnsureBackBuffer()) return;
    model_.PaintView(backDC_);
    backStale_ = false;
  }
  // The buffer is the screen format (BGRX, top-down), shown without a copy.
  QImage frame(backBitmap_->bits(), backBitmap_->width(), backBitmap_->height(), backBitmap_->stride(),
               QImage::Format_RGB32);
  QPainter painter(this);
  // Source composition copies the pixels without blending them over what is already there.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, frame);
}

void ucCanvas::resizeEvent(QResizeEvent*) {
  if (model_.Variant().YieldBeforeLayout) QCoreApplication::processEvents();
  Resize();
  PaintView();
  emit Resized();
}

// PaintView skips a hidden widget, so the first paint after showing must repaint the buffer.
void ucCanvas::showEvent(QShowEvent*) { backStale_ = true; }

void ucCanvas::Raise(void (ucCanvas::*signal)(short, short, int, int), short button, const QMouseEvent* event) {
  QPointF p = event->position();
  // The position is converted to image pixels with the model's current layout and scroll.
  emit(this->*signal)(button, ShiftMask(event->modifiers()), model_.ViewToImageX(p.x()),
                      model_.ViewToImageY(p.y()));
}

void ucCanvas::mousePressEvent(QMouseEvent* event) {
  QPointF p = event->position();
  // Only the left button starts a drag.
  model_.MouseDown(event->button() == Qt::LeftButton, p.x(), p.y());
  Raise(&ucCanvas::MouseDown, ButtonMask(event->button()), event);
}

void ucCanvas::mouseMoveEvent(QMouseEvent* event) {
  QPointF p = event->position();
  // The repaint and the Scroll signal come before MouseMove, so its handlers see the new scroll
  // position.
  if (model_.DragStep(p.x(), p.y())) {
    PaintView();
    emit Scroll();
  }
  Raise(&ucCanvas::MouseMove, ButtonMask(event->buttons()), event);
}

void ucCanvas::mouseReleaseEvent(QMouseEvent* event) {
  // Any button's release ends the drag.
  model_.MouseUp();
  Raise(&ucCanvas::MouseUp, ButtonMask(event->button()), event);
}
