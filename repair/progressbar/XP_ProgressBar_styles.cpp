// DrawProgressBar: the ten drawing styles and the percentage text.
//
// W and H are the client width and height, L the client rectangle's left edge (moved by 3
// while styles 0 to 2 and 9 draw), C the bar colour and p the percentage. Lines leave out
// their end point; fills leave out their right and bottom edges.
#include <string>

#include "imaging/common/Rounding.h"
#include "platform/raster/lines.h"
#include "repair/progressbar/XP_ProgressBar.h"

namespace {

constexpr raster::Color kWhite = 0xFFFFFF, kBlack = 0, kSilver = 0xC0C0C0;

// Rounds through RoundHalfEven and narrows the result to a 32-bit pixel coordinate; every bar end
// and text position below goes through it.
std::int32_t Round(double v) { return std::int32_t(RoundHalfEven(v)); }

}  // namespace

// Redraws the whole control on each call: the background, the style's bar and the text, and then,
// when buffered_ is set, hands window_.dc and the client size to pDraw.
void XP_ProgressBar::Draw() {
  // The clamp is written back to percent_, so the text never shows more than 100.
  if (percent_ > 100) percent_ = 100;
  QWidget* window = hwnd_ ? hwnd_ : this;
  // Rebuilt on every call, so the shift of left by 3 always starts from 0.
  clientRect_ = raster::Rect{0, 0, window->width(), window->height()};
  FillSolid(clientRect_, scrolling_ == 6 ? kBlack : kWhite, hdc_);
  switch (scrolling_) {
    case 3: DrawFlat(); break;
    case 4: DrawEtched(); break;
    case 5: DrawTrack(); break;
    case 6: DrawDark(); break;
    case 7: DrawHatched(); break;
    case 8: DrawPicture(); break;
    case 9: DrawMetallic(); break;
    default:
      // Values 0, 1 and 2, and any other value, land here. LayoutBar runs first because it sets
      // barRect_ and the shifted left edge that the next steps read. The frame comes last, so it
      // is drawn over the bar's edges, and it also undoes the shift.
      LayoutBar();
      DrawBarBody();
      if (scrolling_ == 0) DrawChunkGaps();
      DrawXPFrame();
      break;
  }
  DrawBarText();
  if (buffered_) {
    window_.Fit(width(), height());
    pDraw(window_.dc, 0, 0, clientRect_.right, clientRect_.bottom, 0, 0);
  }
}

// ---- styles 0, 1, 2 ----

void XP_ProgressBar::LayoutBar() {
  // Styles 1 and 2 get a chunk width of 0, so the pitch is just the gap of 2.
  chunkWidth_ = scrolling_ == 0 ? 6 : 0;
  gapWidth_ = 2;
  const std::int32_t pitch = chunkWidth_ + gapWidth_;
  clientRect_.left += 3;
  barRect_ = clientRect_;
  // The bar is full at 98 %.
  fraction_ = percent_ / 98.0;
  if (fraction_ < 0) fraction_ = 0;
  const std::int32_t W = clientRect_.right, H = clientRect_.bottom, L = clientRect_.left;
  if (Horizontal()) {
    // Example, style 0 (pitch 8), W 203, L 3, 49 %: fraction 0.5 gives x = 103, and (103 - 3) % 8
    // = 4 pulls the end back to 99, a whole number of chunks from the left.
    const std::int32_t x = Round(fraction_ * (W - L) + L);
    barRect_.right = x - (x - barRect_.left) % pitch;
    if (barRect_.right < L) barRect_.right = L;
  } else {
    fraction_ = 1 - fraction_;
    const std::int32_t top = clientRect_.top;
    const std::int32_t y = Round(fraction_ * (H - top) + top);
    // y - bottom is zero or negative, and C++ % keeps the sign of its left side, so the top moves
    // down to a pitch step. Example, H 100, pitch 8, y 37: -63 % 8 = -7, so the top is 44, and 100
    // - 44 = 56 is seven pitches.
    barRect_.top = y - (y - barRect_.bottom) % pitch;
    if (barRect_.top > H) barRect_.top = H;
  }
}

void XP_ProgressBar::DrawBarBody() {
  const raster::Color C = color_;
  const std::int32_t W = clientRect_.right, H = clientRect_.bottom;
  if (Horizontal()) {
    // Even 0 % shows a piece of the bar.
    if (barRect_.right <= 14) barRect_.right = 12;
    const raster::Rect body{4, 8, barRect_.right + 4 > W ? barRect_.right - 4 : barRect_.right, H - 8};
    // Style 2 draws only the blocks, placed from the barRect_ just adjusted.
    if (scrolling_ == 2) return DrawBlocks();
    Gradient(LightenColor(C, 150), C, 4, 3, body.right, 6, false);
    FillSolid(body, C, hdc_);
    Gradient(C, LightenColor(C, 150), 4, body.bottom - 2, body.right, 6, false);
  } else {
    const raster::Rect body{9, barRect_.top, W - 8, H};
    if (scrolling_ == 2) return DrawBlocks();
    Gradient(LightenColor(C, 150), C, 4, barRect_.top, 4, H, true);
    FillSolid(body, C, hdc_);
    Gradient(C, LightenColor(C, 150), W - 8, barRect_.top, 4, H, true);
  }
}

// Three blocks, 12 pixels apart, that trail the bar's end by up to 45 pixels.
void XP_ProgressBar::DrawBlocks() {
  const std::int32_t W = clientRect_.right, H = clientRect_.bottom;
  for (std::int32_t i = 0; i < 3; ++i) {
    const raster::Color from = LightenColor(color_, 220 - 40 * i), to = LightenColor(color_, 200 - 40 * i);
    if (Horizontal()) {
      // At 60 % the trail is 0.4 * 45 = 18, so the blocks sit 18 and 6 pixels behind the bar's end
      // and 6 past it. Their 12-pixel spacing relies on gapWidth_ being 2.
      const std::int32_t x = Round(barRect_.right + (gapWidth_ + 10) * i - (100 - percent_) / 100.0 * 45);
      Gradient(from, to, x, 3, 9, H - 2, true);
    } else {
      Gradient(from, to, W - 2, barRect_.top + (gapWidth_ + 10) * i, 2, 9, false);
    }
  }
}

void XP_ProgressBar::DrawChunkGaps() {
  raster::Brush* white = raster::createSolidBrush(kWhite);
  const std::int32_t pitch = chunkWidth_ + gapWidth_;
  gapRect_ = clientRect_;
  if (Horizontal()) {
    // With left 3, chunk 6 and pitch 8, x runs 9, 17, 25 and so on, and the gaps cover 10 to 12,
    // 18 to 20 and onward, across the full client height.
    for (std::int32_t x = barRect_.left + chunkWidth_; x <= barRect_.right; x += pitch) {
      gapRect_.left = x + 1;
      gapRect_.right = x + 1 + gapWidth_;
      raster::fillRect(hdc_, gapRect_, white);
    }
  } else {
    for (std::int32_t y = barRect_.bottom; y >= barRect_.top + chunkWidth_; y -= pitch) {
      gapRect_.top = y - 2;
      gapRect_.bottom = y - 2 + gapWidth_;
      raster::fillRect(hdc_, gapRect_, white);
    }
  }
  raster::deleteObject(white);
}

void XP_ProgressBar::DrawXPFrame() {
  // Undoes the +3 from LayoutBar or DrawMetallic.
  clientRect_.left -= 3;
  const std::int32_t W = clientRect_.right, H = clientRect_.bottom;
  constexpr raster::Color kShade = 0xBEBEBE, kLight = 0xEFEFEF, kRing = 0x686868;
  DrawLine(2, 1, W - 2, 1, hdc_, kShade);
  DrawLine(2, H - 2, W - 2, H - 2, hdc_, kLight);
  DrawLine(1, 2, 1, H - 2, hdc_, kShade);
  DrawLine(2, 2, 2, H - 2, hdc_, kLight);
  DrawLine(2, 2, W - 2, 2, hdc_, kLight);
  DrawLine(W - 2, 2, W - 2, H - 2, hdc_, kLight);
  // Drawn after the inner lines; the corner pixels below must follow it because they overwrite
  // parts of this ring.
  FrameSolid(clientRect_, kRing, hdc_);

  // The rounded corners, pixel by pixel; the four differ.
  constexpr raster::Color kEdgeA = 0xA6ABAC, kEdgeB = 0xA7ABAC, kEdgeC = 0x7D7E7F, kEdgeD = 0x777777;
  struct Corner {
    std::int32_t x, y;
    raster::Color c;
  };
  const Corner corners[] = {
      {0, 0, kWhite},         {0, 1, kEdgeA},         {0, 2, kEdgeC},         {1, 0, kEdgeB},
      {1, 1, kEdgeD},         {2, 0, kEdgeC},         {2, 2, kShade},         {0, H - 1, kWhite},
      {1, H - 1, kEdgeA},     {2, H - 1, kEdgeC},     {0, H - 3, kEdgeC},     {0, H - 2, kEdgeB},
      {1, H - 2, kEdgeD},     {W - 1, 0, kWhite},     {W - 1, 1, kShade},     {W - 1, 2, kEdgeC},
      {W - 2, 2, kShade},     {W - 2, 1, kRing},      {W - 1, H - 1, kWhite}, {W - 1, H - 2, kShade},
      {W - 1, H - 3, kEdgeC}, {W - 2, H - 2, kEdgeD}, {W - 2, H - 1, kShade}, {W - 3, H - 1, kEdgeC},
  };
  // All 24 points are set last, so they win over the lines and the ring.
  for (const Corner& p : corners) raster::setPixel(hdc_, p.x, p.y, p.c);
}

// ---- styles 3 to 9 ----

void XP_ProgressBar::DrawFlat() {
  const std::int32_t W = clientRect_.right, H = clientRect_.bottom, L = clientRect_.left;
  FrameSolid(clientRect_, LightenColor(color_, 100), hdc_);
  // L is 0 here, so the bar ends at p / 100 * W: 25 % of 200 gives 50.
  barRect_ = raster::Rect{1, 1, Round(percent_ / 100.0 * (W - L) + L), H - 1};
  FillSolid(barRect_, LightenColor(color_, 180), hdc_);
}

void XP_ProgressBar::DrawEtched() {
  const std::int32_t W = clientRect_.right, H = clientRect_.bottom, L = clientRect_.left;
  raster::drawEdge(hdc_, clientRect_, raster::edge::Etched, raster::side::All);
  const std::int32_t x = Round(percent_ / 100.0 * (W - L - 4) + L);
  Gradient(LightenColor(color_, 140), LightenColor(color_, 200), 2, 2, x, H - 3, true);
}

void XP_ProgressBar::DrawTrack() {
  const std::int32_t W = clientRect_.right, H = clientRect_.bottom, L = clientRect_.left;
  const raster::Color C = color_;
  FrameSolid(clientRect_, LightenColor(C, 10), hdc_);
  // Dividing by 101 keeps the end short of W even at 100 %: a W of 202 gives 200.
  const std::int32_t x = Round(percent_ / 101.0 * (W - L) + L);
  barRect_.right = x;
  Gradient(C, LightenColor(C, 100), 2, 2, W - 2, H - 5, false);
  Gradient(LightenColor(C, 250), C, 3, 3, x, H - 6, false);
  DrawLine(x, 2, x, H - 2, hdc_, LightenColor(C, 25));
}

void XP_ProgressBar::DrawDark() {
  const std::int32_t W = clientRect_.right, H = clientRect_.bottom, L = clientRect_.left;
  FrameSolid(clientRect_, BlendColor(color_, kBlack, 200), hdc_);
  const std::int32_t x = Round(percent_ / 100.0 * (W - L - 5) + L);
  Gradient(kBlack, LightenColor(BlendColor(color_, kBlack, 100), 10), 2, 2, x, H - 2, true);
}

// The hatch stands on the background colour only while the context is in opaque mode,
// which text drawing ends for good.
void XP_ProgressBar::DrawHatched() {
  const std::int32_t W = clientRect_.right, H = clientRect_.bottom, L = clientRect_.left;
  raster::drawEdge(hdc_, clientRect_, raster::edge::Bump, raster::side::All);
  barRect_ = raster::Rect{2, 2, Round(percent_ / 101.0 * (W - L) + L), H - 2};
  raster::Brush* hatch =
      raster::createHatchBrush(raster::HatchStyle(std::int16_t(brushStyle_)), TranslateColor(color_));
  hdc_->setBkColor(LightenColor(color_, 140));
  raster::fillRect(hdc_, barRect_, hatch);
  raster::deleteObject(hatch);
}

void XP_ProgressBar::DrawPicture() {
  const std::int32_t W = clientRect_.right, H = clientRect_.bottom, L = clientRect_.left;
  raster::drawEdge(hdc_, clientRect_, raster::edge::SunkenOuter, raster::side::All);
  if (!image_ || !image_->handle()) return;
  raster::Brush* pattern = raster::createPatternBrush(*image_->handle());
  if (!pattern) return;
  // The previous brush is selected back before the pattern is deleted, so the context never holds
  // a deleted brush.
  raster::Brush* previous = hdc_->selectBrush(pattern);
  const std::int32_t x = Round(percent_ / 101.0 * (W - L) + L);
  barRect_.right = x;
  raster::patBlt(hdc_, 2, 2, x, H - 4, raster::rop::PatCopy);
  hdc_->selectBrush(previous);
  raster::deleteObject(pattern);
}

void XP_ProgressBar::DrawMetallic() {
  const std::int32_t W = clientRect_.right, H = clientRect_.bottom, L = clientRect_.left;
  const raster::Color C = color_;
  const std::int32_t x = Round(percent_ / 100.0 * (W - L - 4) + L);
  barRect_.right = x;
  // Half the inner height, so H 23 gives 10. The track's two halves are shaded first, then the
  // bar's two halves are drawn over them up to x.
  const std::int32_t h = Round((H - 3) / 2.0);
  Gradient(kWhite, kSilver, 2, 2, W - 3, h, false);
  Gradient(BlendColor(kSilver, kBlack, 255), kSilver, 2, h, W - 3, h, false);
  Gradient(LightenColor(C, 150), BlendColor(C, kBlack, 180), 2, 2, x, h, false);
  Gradient(BlendColor(C, kBlack, 190), C, 2, h, x, h, false);
  // Offsets the 3 that DrawXPFrame subtracts, so left is 0 again afterwards.
  clientRect_.left += 3;
  DrawXPFrame();
}

// ---- the text ----

void XP_ProgressBar::DrawBarText() {
  if (!showText_) return;
  const std::string text = scrolling_ == 2 ? "Searching.." : std::to_string(percent_) + " %";
  // Styles 6 and 9 draw the text in two colours: first in the base colour, then the part over the
  // bar again in a second colour.
  const bool overBar = scrolling_ == 6 || scrolling_ == 9;
  textFont_ = font_;
  raster::Font* font = textFont_ ? textFont_->handle() : nullptr;
  previousFont_ = font ? hdc_->selectFont(font) : nullptr;
  hdc_->setBkMode(raster::BkMode::Transparent);
  hdc_->setTextColor(scrolling_ == 6 ? kSilver : kBlack);
  CentreBarText(text);
  // xb estimates the bar's end from the percentage over the whole width. When it lies past the
  // text's right edge, the whole text is over the bar, so the base-colour pass is skipped.
  const double xb = percent_ / 100.0 * clientRect_.right;
  if (!(overBar && xb > textRect_.right)) raster::drawText(hdc_, text, textRect_, raster::dt::SingleLine);
  if (previousFont_) hdc_->selectFont(previousFont_);
  // The second pass selects the font again, because the first pass has just put the previous font
  // back.
  if (overBar) DrawTextOverBar(text, xb);
}

void XP_ProgressBar::CentreBarText(const std::string& text) {
  raster::Size size;
  raster::getTextExtent(hdc_, text, size);
  // Example: a 200 x 20 client and 40 x 14 text give the rectangle 80, 3 to 120, 17. The extent is
  // measured in the font already selected.
  const std::int32_t left = Round(clientRect_.right / 2.0 - size.cx / 2.0);
  const std::int32_t top = Round(clientRect_.bottom / 2.0 - size.cy / 2.0);
  textRect_ = raster::Rect{left, top, left + size.cx, top + size.cy};
}

// The part of the text over the bar, in the second colour.
void XP_ProgressBar::DrawTextOverBar(const std::string& text, double xb) {
  raster::Font* font = textFont_ ? textFont_->handle() : nullptr;
  previousFont_ = font ? hdc_->selectFont(font) : nullptr;
  hdc_->setBkMode(raster::BkMode::Transparent);
  // Example, W 200 and text from 80 to 120: at 50 % the rectangle shrinks to 80 to 100, and that
  // part is redrawn in the second colour. textRect_ keeps the shortened rectangle after this call.
  if (xb >= textRect_.left) {
    hdc_->setTextColor(scrolling_ == 6 ? LightenColor(color_, 80) : kWhite);
    const std::int32_t W = clientRect_.right;
    textRect_.left = Round(W / 2.0 - (textRect_.right - textRect_.left) / 2.0);
    textRect_.right = Round(percent_ / 100.0 * W);
    raster::drawText(hdc_, text, textRect_, raster::dt::SingleLine);
  }
  if (previousFont_) hdc_->selectFont(previousFont_);
}
