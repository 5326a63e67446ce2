// The owner-drawn progress bar. Every pixel is drawn by the raster layer, in one of ten
// styles, into an off-screen buffer that reaches the control's window surface in one
// block copy; the widget only shows that surface on the screen.
//
// The window surface stands in for the control's own window DC: drawing goes there
// directly when no buffer could be made. Colours are 0x00BBGGRR; bit 31 set names a system
// colour (TranslateColor).
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/raster/raster.h"
#include "platform/raster/text.h"
#include "repair/progressbar/PropertyBag.h"

class XP_ProgressBar : public QWidget {
  Q_OBJECT
 public:
  explicit XP_ProgressBar(QWidget* parent = nullptr);
  ~XP_ProgressBar() override;
  XP_ProgressBar(const XP_ProgressBar&) = delete;
  XP_ProgressBar& operator=(const XP_ProgressBar&) = delete;

  // ---- the control's interface, in its order ----

  // Redraws the whole control and shows it.
  void DrawProgressBar();
  // A one-pixel line from (X, Y) to the end point (Width, Height), the end point itself not
  // painted.
  void DrawLine(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height, raster::DC* cHdc,
                raster::Color Color);
  // n + 1 one-pixel lines shading from lEndColor to lStartcolor, n = X2 for vertical lines
  // (bH: one a column from X) or Y2 for horizontal ones (one a row from Y). Both colours
  // are translated in place.
  void DrawGradient(raster::Color& lEndColor, raster::Color& lStartcolor, std::int32_t X, std::int32_t Y,
                    std::int32_t X2, std::int32_t Y2, raster::DC* hdc, bool& bH);
  // Copies a block of the buffer (a size of 0 or less: the buffer's) to hdc.
  void pDraw(raster::DC* hdc, std::int32_t xSrc, std::int32_t ySrc, std::int32_t WidthSrc, std::int32_t HeightSrc,
             std::int32_t xDst, std::int32_t yDst);
  void BrushStyle(std::int32_t Style);
  raster::Color Color() const { return color_; }
  void Color(raster::Color lColor);
  raster::FontObjectPtr Font() const { return font_; }
  void Font(raster::FontObjectPtr fnt) { font_ = std::move(fnt); }
  QWidget* hwnd() const { return hwnd_; }
  void hwnd(QWidget* chWnd) { hwnd_ = chWnd; }
  raster::DC* hdc() const { return hdc_; }
  // Ignores the value: makes sure of the buffer for the control's size, as a resize does.
  void hdc(raster::DC* cHdc);
  raster::PicturePtr Image() const { return image_; }
  void Image(raster::PicturePtr handle);
  std::int32_t Min() const { return min_; }
  void Min(std::int32_t cMin);
  std::int32_t Max() const { return max_; }
  void Max(std::int32_t cMax);
  std::int32_t Orientation() const { return orientation_; }
  void Orientation(std::int32_t cOrientation);
  std::int32_t Scrolling() const { return scrolling_; }
  void Scrolling(std::int32_t lScrolling);
  bool ShowText() const { return showText_; }
  void ShowText(bool bShowText);
  std::int32_t Value() const;
  // False (Percent unchanged, no redraw) when Max equals Min or the value is out of range.
  bool Value(std::int32_t cValue);

  // ---- the host form's stored properties ----
  void WriteProperties(PropertyBag& bag) const;
  void ReadProperties(const PropertyBag& bag);

  // ---- colours and fills ----
  static raster::Color TranslateColor(raster::Color c);
  static raster::Color LightenColor(raster::Color c, std::int32_t a);
  static raster::Color BlendColor(raster::Color c1, raster::Color c2, std::int32_t a);
  static void FillSolid(const raster::Rect& r, raster::Color c, raster::DC* dc);
  static void FrameSolid(const raster::Rect& r, raster::Color c, raster::DC* dc);

  // ---- what hosts and tests may read ----
  std::int32_t Percent() const { return percent_; }
  bool Buffered() const { return buffered_; }
  raster::DC* BufferDC() const { return bufferDC_; }
  std::int32_t BufferWidth() const { return bufferWidth_; }
  std::int32_t BufferHeight() const { return bufferHeight_; }
  raster::DC* WindowDC() const { return window_.dc; }
  const raster::Rect& ClientRect() const { return clientRect_; }
  const raster::Rect& BarRect() const { return barRect_; }
  const raster::Rect& TextRect() const { return textRect_; }

  static constexpr raster::Color kHighlight = 0x8000000D;

 signals:
  // The host's stored property `name` counts as changed.
  void PropertyChanged(const QString& name);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // The control's window surface: a context with a bitmap of the client size.
  struct Surface {
    raster::DC* dc = nullptr;
    raster::Bitmap* bitmap = nullptr;
    raster::Bitmap* previous = nullptr;
    void Fit(int w, int h);
    void Free();
  };

  // Buffer steps.
  raster::DC* EnsureBuffer(std::int32_t w, std::int32_t h);
  void CreateBuffer(std::int32_t w, std::int32_t h);
  void FreeBuffer();

  // The drawing (XP_ProgressBar_styles.cpp).
  void Draw();
  void LayoutBar();
  void DrawBarBody();
  void DrawBlocks();
  void DrawChunkGaps();
  void DrawXPFrame();
  void DrawBarText();
  void CentreBarText(const std::string& text);
  void DrawTextOverBar(const std::string& text, double xb);
  void DrawFlat();
  void DrawEtched();
  void DrawTrack();
  void DrawDark();
  void DrawHatched();
  void DrawPicture();
  void DrawMetallic();
  // A gradient with its colours taken by value.
  void Gradient(raster::Color from, raster::Color to, std::int32_t X, std::int32_t Y, std::int32_t X2,
                std::int32_t Y2, bool vertical);
  bool Horizontal() const { return orientation_ == 0; }

  // Fields.
  raster::Color color_ = 0;
  raster::DC* hdc_ = nullptr;
  QWidget* hwnd_ = nullptr;
  std::int32_t max_ = 100;
  std::int32_t min_ = 0;
  std::int32_t percent_ = 0;
  bool showText_ = false;
  std::int32_t scrolling_ = 0;
  std::int32_t orientation_ = 0;
  std::int32_t brushStyle_ = 0;
  raster::PicturePtr image_;
  bool buffered_ = false;
  raster::DC* bufferDC_ = nullptr;
  raster::Bitmap* bufferBitmap_ = nullptr;
  raster::Bitmap* previousBitmap_ = nullptr;
  raster::FontObjectPtr textFont_;
  raster::FontObjectPtr font_;
  raster::Font* previousFont_ = nullptr;
  std::int32_t bufferWidth_ = 0;
  std::int32_t bufferHeight_ = 0;
  double fraction_ = 0;
  raster::Rect clientRect_, barRect_, gapRect_, textRect_;
  std::int32_t chunkWidth_ = 0;
  std::int32_t gapWidth_ = 0;

  Surface window_;
};
