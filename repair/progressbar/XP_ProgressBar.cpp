// The progress bar's life cycle, properties, stored properties, buffer and primitives.
#include "repair/progressbar/XP_ProgressBar.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <climits>

#include "imaging/common/Rounding.h"
#include "platform/raster/lines.h"

namespace {

constexpr std::uint32_t channel(raster::Color c, int shift) { return (c >> shift) & 255; }

// Expects each channel in 0..255; a larger one carries into the next channel up.
constexpr raster::Color fromChannels(std::int64_t r, std::int64_t g, std::int64_t b) {
  return raster::Color(r + g * 256 + b * 65536);
}

}  // namespace

// Sizing the surfaces through hdc comes before the first draw, so Draw has a context to paint
// into.
XP_ProgressBar::XP_ProgressBar(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  font_ = std::make_shared<raster::FontObject>();
  hdc(nullptr);
  hwnd_ = this;
  color_ = TranslateColor(kHighlight);
  DrawProgressBar();
}

// The buffer goes first, because FreeBuffer may repoint hdc_ at the window surface's context.
XP_ProgressBar::~XP_ProgressBar() {
  FreeBuffer();
  window_.Free();
}

void XP_ProgressBar::paintEvent(QPaintEvent*) {
  Draw();
  // The bitmap is null only when Fit could not make one, and then nothing is shown.
  raster::Bitmap* shown = window_.bitmap;
  if (!shown) return;
  // The surface's fourth byte is 0; the screen wants it opaque.
  QImage image(shown->width(), shown->height(), QImage::Format_RGB32);
  for (int y = 0; y < shown->height(); ++y) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(shown->row(y));
    auto* dst = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < shown->width(); ++x) dst[x] = src[x] | 0xFF000000u;
  }
  QPainter(this).drawImage(0, 0, image);
}

// The window surface follows the new size, but the buffer only ever grows.
void XP_ProgressBar::resizeEvent(QResizeEvent*) { hdc(nullptr); }

void XP_ProgressBar::DrawProgressBar() {
  Draw();
  update();
}

// ---- the window surface ----

// The context stays the same for the control's life; only its bitmap follows the size.
void XP_ProgressBar::Surface::Fit(int w, int h) {
  if (!dc) dc = raster::createMemoryDC();
  if (!dc || (bitmap && bitmap->width() == w && bitmap->height() == h)) return;
  raster::Bitmap* next = raster::createCompatibleBitmap(w, h);
  if (!next) return;
  // Selecting returns the bitmap it replaces. On the first fit that is the context's own bitmap,
  // kept for Free to put back; on later fits it is the previous bitmap of ours, which is deleted.
  raster::Bitmap* old = dc->selectBitmap(next);
  if (bitmap) {
    raster::deleteObject(old);
  } else {
    previous = old;
  }
  bitmap = next;
}

void XP_ProgressBar::Surface::Free() {
  // The original bitmap is put back before ours is deleted.
  if (previous) dc->selectBitmap(previous);
  raster::deleteObject(bitmap);
  raster::deleteObject(dc);
  *this = Surface{};
}

// ---- properties ----

void XP_ProgressBar::BrushStyle(std::int32_t Style) {
  // Unlike Color, this setter does not redraw.
  brushStyle_ = Style;
  emit PropertyChanged(QStringLiteral("BrushStyle"));
}

void XP_ProgressBar::Color(raster::Color lColor) {
  // The stored colour is always plain 0x00BBGGRR, so a system colour is resolved once, here.
  color_ = TranslateColor(lColor);
  DrawProgressBar();
}

void XP_ProgressBar::hdc(raster::DC*) {
  window_.Fit(width(), height());
  EnsureBuffer(width(), height());
  hdc_ = bufferDC_ ? bufferDC_ : window_.dc;
  // Once a buffer has been made, buffered_ stays true even if the buffer is later freed.
  if (bufferDC_) buffered_ = true;
}

void XP_ProgressBar::Image(raster::PicturePtr handle) {
  image_ = std::move(handle);
  emit PropertyChanged(QStringLiteral("Image"));
  DrawProgressBar();
}

void XP_ProgressBar::Min(std::int32_t cMin) {
  // Min and Max neither recompute percent_ nor redraw. A later Value call is what applies the new
  // range.
  min_ = cMin;
  emit PropertyChanged(QStringLiteral("Min"));
}

void XP_ProgressBar::Max(std::int32_t cMax) {
  max_ = cMax;
  emit PropertyChanged(QStringLiteral("Max"));
}

void XP_ProgressBar::Orientation(std::int32_t cOrientation) {
  orientation_ = cOrientation;
  emit PropertyChanged(QStringLiteral("Orientation"));
  DrawProgressBar();
}

void XP_ProgressBar::Scrolling(std::int32_t lScrolling) {
  scrolling_ = lScrolling;
  emit PropertyChanged(QStringLiteral("Scrolling"));
  DrawProgressBar();
}

void XP_ProgressBar::ShowText(bool bShowText) {
  showText_ = bShowText;
  emit PropertyChanged(QStringLiteral("ShowText"));
  DrawProgressBar();
}

// Values run from Min to Max; with Min 0 the percentage is Value x 100 / Max, the
// hundredfold taken as a 32-bit whole number.
bool XP_ProgressBar::Value(std::int32_t cValue) {
  const std::int64_t span = std::int64_t(max_) - min_;
  const std::int64_t hundredfold = (std::int64_t(cValue) - min_) * 100;
  if (span == 0 || hundredfold < INT32_MIN || hundredfold > INT32_MAX) return false;
  // Min 0, Max 7, value 3: 300 / 7 = 42.86 becomes 43. Max 8, value 1: 12.5 rounds half-even to
  // 12.
  const std::int64_t percent = RoundHalfEven(double(hundredfold) / double(span));
  if (percent < INT32_MIN || percent > INT32_MAX) return false;
  percent_ = std::int32_t(percent);
  DrawProgressBar();
  return true;
}

std::int32_t XP_ProgressBar::Value() const {
  const double span = double(max_) - min_;
  // The inverse of the setter, so precision is lost: percent 43 on span 7 gives 3.01, read back as
  // 3; Max 1000, value 1 stores percent 0 and reads back 0.
  return std::int32_t(RoundHalfEven(double(percent_) / 100.0 * span + min_));
}

// ---- stored properties ----

namespace {
const PropertyBag::Value kNoFont = raster::FontObjectPtr{};
const PropertyBag::Value kNoImage = raster::PicturePtr{};
// The stored default for BrushStyle, which differs from the field's initial 0. A bag without the
// entry therefore reads back style 4.
constexpr std::int64_t kDefaultBrushStyle = 4;

// Switches become -1 or 0; fonts and pictures read as 0.
std::int64_t number(const PropertyBag::Value& v) {
  if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
  if (const auto* b = std::get_if<bool>(&v)) return *b ? -1 : 0;
  return 0;
}
}  // namespace

// Each field is written against its default, so the bag keeps only the values that differ, in this
// order.
void XP_ProgressBar::WriteProperties(PropertyBag& bag) const {
  bag.WriteProperty("Font", font_, kNoFont);
  bag.WriteProperty("BrushStyle", std::int64_t(brushStyle_), kDefaultBrushStyle);
  bag.WriteProperty("Color", std::int64_t(color_), std::int64_t(kHighlight));
  bag.WriteProperty("Image", image_, kNoImage);
  bag.WriteProperty("Max", std::int64_t(max_), std::int64_t(100));
  bag.WriteProperty("Min", std::int64_t(min_), std::int64_t(0));
  bag.WriteProperty("Orientation", std::int64_t(orientation_), std::int64_t(0));
  bag.WriteProperty("Scrolling", std::int64_t(scrolling_), std::int64_t(0));
  bag.WriteProperty("ShowText", showText_, false);
  // In Max units, so that reading it back through Value gives the same bar.
  bag.WriteProperty("Value", std::int64_t(Value()), std::int64_t(0));
}

void XP_ProgressBar::ReadProperties(const PropertyBag& bag) {
  const PropertyBag::Value font = bag.ReadProperty("Font", kNoFont);
  // A Font entry of another kind reads as no font.
  font_ = std::holds_alternative<raster::FontObjectPtr>(font) ? std::get<raster::FontObjectPtr>(font) : nullptr;
  // BrushStyle is set directly, so no PropertyChanged is emitted for it.
  brushStyle_ = std::int32_t(number(bag.ReadProperty("BrushStyle", kDefaultBrushStyle)));
  // Goes through the setter, which translates the colour and redraws.
  Color(raster::Color(number(bag.ReadProperty("Color", std::int64_t(kHighlight)))));
  const PropertyBag::Value image = bag.ReadProperty("Image", kNoImage);
  image_ = std::holds_alternative<raster::PicturePtr>(image) ? std::get<raster::PicturePtr>(image) : nullptr;
  // Max and Min come before Value, so the stored value is turned into a percentage over the stored
  // range. If they are equal, Value fails and the percentage is kept.
  Max(std::int32_t(number(bag.ReadProperty("Max", std::int64_t(100)))));
  Min(std::int32_t(number(bag.ReadProperty("Min", std::int64_t(0)))));
  Orientation(std::int32_t(number(bag.ReadProperty("Orientation", std::int64_t(0)))));
  Scrolling(std::int32_t(number(bag.ReadProperty("Scrolling", std::int64_t(0)))));
  ShowText(number(bag.ReadProperty("ShowText", false)) != 0);
  Value(std::int32_t(number(bag.ReadProperty("Value", std::int64_t(0)))));
}

// ---- the buffer ----

raster::DC* XP_ProgressBar::EnsureBuffer(std::int32_t w, std::int32_t h) {
  if (!bufferDC_) {
    // No buffer is made for a zero or negative size.
    if (w > 0 && h > 0) CreateBuffer(w, h);
  } else if (h > bufferHeight_ || w > bufferWidth_) {
    CreateBuffer(w, h);
  }
  return bufferDC_;
}

// The raster layer makes memory contexts and screen-format bitmaps without a display
// context to be compatible with.
void XP_ProgressBar::CreateBuffer(std::int32_t w, std::int32_t h) {
  // Any failed step frees everything, leaving bufferDC_ null so that hdc falls back to drawing on
  // the window surface.
  FreeBuffer();
  bufferDC_ = raster::createMemoryDC();
  bufferBitmap_ = bufferDC_ ? raster::createCompatibleBitmap(w, h) : nullptr;
  previousBitmap_ = bufferBitmap_ ? bufferDC_->selectBitmap(bufferBitmap_) : nullptr;
  // A null result from selecting the bitmap counts as failure.
  if (!previousBitmap_) {
    FreeBuffer();
    return;
  }
  bufferWidth_ = w;
  bufferHeight_ = h;
}

void XP_ProgressBar::FreeBuffer() {
  if (previousBitmap_) {
    bufferDC_->selectBitmap(previousBitmap_);
    previousBitmap_ = nullptr;
  }
  if (bufferBitmap_) {
    raster::deleteObject(bufferBitmap_);
    bufferBitmap_ = nullptr;
  }
  if (bufferDC_) {
    // hdc_ is moved off the context about to be deleted.
    if (hdc_ == bufferDC_) hdc_ = window_.dc;
    raster::deleteObject(bufferDC_);
    bufferDC_ = nullptr;
  }
  bufferWidth_ = bufferHeight_ = 0;
}

void XP_ProgressBar::pDraw(raster::DC* hdc, std::int32_t xSrc, std::int32_t ySrc, std::int32_t WidthSrc,
                           std::int32_t HeightSrc, std::int32_t xDst, std::int32_t yDst) {
  // A size of 0 or less takes the buffer's full width or height.
  if (WidthSrc <= 0) WidthSrc = bufferWidth_;
  if (HeightSrc <= 0) HeightSrc = bufferHeight_;
  raster::bitBlt(hdc, xDst, yDst, WidthSrc, HeightSrc, bufferDC_, xSrc, ySrc, raster::rop::SrcCopy);
}

// ---- colours ----

raster::Color XP_ProgressBar::TranslateColor(raster::Color c) {
  if (!(c & 0x80000000u)) return c;
  raster::Color plain = 0;
  // A system colour that cannot be looked up becomes black (0).
  return raster::translateColor(c, plain) ? plain : 0;
}

raster::Color XP_ProgressBar::LightenColor(raster::Color c, std::int32_t a) {
  // Lifts each channel toward 255 by the amount a, using whole-number division. With a = 128, a
  // channel of 0 gives 128, 100 gives 128 + 12700 / 255 = 177, and 255 stays 255. The top byte is
  // ignored rather than translated.
  auto lighten = [a](std::int64_t ch) { return std::min<std::int64_t>(255, a + (255 - a) * ch / 255); };
  return fromChannels(lighten(channel(c, 0)), lighten(channel(c, 8)), lighten(channel(c, 16)));
}

raster::Color XP_ProgressBar::BlendColor(raster::Color c1, raster::Color c2, std::int32_t a) {
  const raster::Color one = TranslateColor(c1), two = TranslateColor(c2);
  auto blend = [a](std::uint32_t ch1, std::uint32_t ch2) {
    // a is the weight of c1: 255 gives c1, 0 gives c2. With a = 128, blending 255 with 0 gives
    // 128.
    return RoundHalfEven(double(255 - a) * ch2 / 255.0 + double(a) * ch1 / 255.0);
  };
  return fromChannels(blend(channel(one, 0), channel(two, 0)), blend(channel(one, 8), channel(two, 8)),
                      blend(channel(one, 16), channel(two, 16)));
}

void XP_ProgressBar::FillSolid(const raster::Rect& r, raster::Color c, raster::DC* dc) {
  // FillSolid translates its colour; FrameSolid below expects a plain one.
  raster::Brush* brush = raster::createSolidBrush(TranslateColor(c));
  raster::fillRect(dc, r, brush);
  raster::deleteObject(brush);
}

void XP_ProgressBar::FrameSolid(const raster::Rect& r, raster::Color c, raster::DC* dc) {
  raster::Brush* brush = raster::createSolidBrush(c);
  raster::frameRect(dc, r, brush);
  raster::deleteObject(brush);
}

// ---- lines and gradients ----

void XP_ProgressBar::DrawLine(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                              raster::DC* cHdc, raster::Color Color) {
  // With a null context or no pen, nothing is drawn.
  if (!cHdc) return;
  raster::Pen* pen = raster::createPen(raster::PenStyle::Solid, 1, TranslateColor(Color));
  if (!pen) return;
  raster::Pen* previous = cHdc->selectPen(pen);
  raster::moveToEx(cHdc, X, Y, nullptr);
  raster::lineTo(cHdc, Width, Height);
  // The previous pen is put back before the new one is deleted.
  cHdc->selectPen(previous);
  raster::deletePen(pen);
}

void XP_ProgressBar::DrawGradient(raster::Color& lEndColor, raster::Color& lStartcolor, std::int32_t X,
                                  std::int32_t Y, std::int32_t X2, std::int32_t Y2, raster::DC* hdc, bool& bH) {
  lEndColor = TranslateColor(lEndColor);
  lStartcolor = TranslateColor(lStartcolor);
  const std::int32_t n = bH ? X2 : Y2;
  // The steps are kept in single precision; with n = 0 they cannot be formed and stay 0.
  float steps[3] = {0, 0, 0};
  std::int64_t starts[3];
  for (int k = 0; k < 3; ++k) {
    starts[k] = channel(lEndColor, 8 * k);
    if (n != 0) steps[k] = float(double(std::int64_t(channel(lStartcolor, 8 * k)) - starts[k]) / n);
  }
  for (std::int32_t i = 0; i <= n; ++i) {
    std::int64_t ch[3];
    for (int k = 0; k < 3; ++k) ch[k] = RoundHalfEven(double(starts[k]) + double(steps[k]) * i);
    const raster::Color c = fromChannels(ch[0], ch[1], ch[2]);
    if (bH) {
      DrawLine(X + i, Y, X + i, Y2, hdc, c);
    } else {
      DrawLine(X, Y + i, X2, Y + i, hdc, c);
    }
  }
}

void XP_ProgressBar::Gradient(raster::Color from, raster::Color to, std::int32_t X, std::int32_t Y,
                              std::int32_t X2, std::int32_t Y2, bool vertical) {
  // The copies keep the caller's colours untranslated. Drawing goes to hdc_, the buffer when there
  // is one.
  DrawGradient(from, to, X, Y, X2, Y2, hdc_, vertical);
}
