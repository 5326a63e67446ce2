// The animated-GIF model: frame list, per-frame settings, masks and masked drawing.
// The reader lives in cGIF_read.cpp, the writer in cGIF_write.cpp.
#include "imaging/gif/cGIF.h"

#include <cmath>
#include <cstring>

#include "imaging/gif/GIFPixels.h"
#include "imaging/gif/mGIFLZWDec.h"
#include "imaging/gif/mGIFLZWEnc.h"

namespace {

// Packs the entry as red in the low byte, green in the next and blue in the third, with the top
// byte 0; red 0x12, green 0x34, blue 0x56 gives 0x563412.
std::uint32_t RGBEntry(const RGBQUAD& q) {
  return std::uint32_t(q.red) | (std::uint32_t(q.green) << 8) | (std::uint32_t(q.blue) << 16);
}

// Reads through Record, so no image or mask is made. A bad frame number gives T{}, which is 0 or
// false, and the stored field is converted to T.
template <typename T, typename M>
T GetField(const cGIF& gif, std::int16_t nFrame, M GIFFrame::*field) {
  const GIFFrame* f = GIFPixels::Record(gif, nFrame);
  return f ? T(f->*field) : T{};
}

// Converts the value to the field's own type M. A bad frame number returns false before anything
// is written.
template <typename M, typename V>
bool SetField(cGIF& gif, std::int16_t nFrame, M GIFFrame::*field, V value) {
  GIFFrame* f = GIFPixels::Record(gif, nFrame);
  if (f == nullptr) return false;
  f->*field = M(value);  // a byte index goes zero-extended into its 16-bit field
  return true;
}

// Round half to even, the rule of every conversion of the model.
int RoundEven(float v) { return int(std::nearbyint(v)); }

}  // namespace

// Each object runs both module table setups on construction, so they are done before any load or
// save on it.
cGIF::cGIF() {
  mGIFLZWDec::InitPowerTable();
  mGIFLZWEnc::InitCodeMasks();
}

cGIF::~cGIF() = default;

// ForgetAll runs before frames_.clear() because the cache holds on to heap records by address.
// Clearing first would leave the cache pointing at freed records. The one blank record pushed
// afterwards keeps FrameValid(1) true while FramesCount is 0.
void cGIF::Destroy() {
  signature_.clear();
  version_.clear();
  screen_ = GIFScreenRecord{};
  globalPalette_.fill(RGBQUAD{});
  globalPaletteSorted_ = false;
  globalPaletteEntries_ = 0;
  animationLoops_ = 0;
  GIFPixels::ForgetAll(*this);
  frames_.clear();
  frames_.push_back(std::make_unique<GIFFrame>());
  framesCount_ = 0;
}

// Checks against frames_.size(), not framesCount_, so a record past FramesCount (the blank one of
// an emptied object) still counts as valid.
bool cGIF::FrameValid(std::int16_t nFrame) const { return nFrame >= 1 && std::size_t(nFrame) <= frames_.size(); }

GIFFrame* cGIF::Record(std::int16_t nFrame) const {
  return FrameValid(nFrame) ? frames_[std::size_t(nFrame) - 1].get() : nullptr;
}

// HandOut makes the image and mask and keeps them for the record's life, unlike Record.
GIFFrame* cGIF::Frame(std::int16_t nFrame) {
  GIFFrame* f = Record(nFrame);
  if (f) GIFPixels::HandOut(*this, *f);
  return f;
}

// Record is const but returns a non-const record, and the cache is mutable, so the const overload
// can hand out too.
const GIFFrame* cGIF::Frame(std::int16_t nFrame) const {
  GIFFrame* f = Record(nFrame);
  if (f) GIFPixels::HandOut(*this, *f);
  return f;
}

// ---- frame list ----

bool cGIF::FrameInsert(std::int16_t nFrame, std::int16_t Width, std::int16_t Height) {
  // With three frames, nFrame 7 appends as frame 4. nFrame 0 is refused on a filled list, but it
  // appends on an empty one.
  const bool append = framesCount_ == 0 || nFrame > framesCount_;
  if (!append && nFrame < 1) return false;
  // FramesCount is 16-bit, so a full list refuses any further insert.
  if (framesCount_ == INT16_MAX) return false;
  // A size that no image can have changes nothing. The images are made when something
  // reads them.
  if (Width <= 0 || Height <= 0) return false;
  // The new record is built and made blank before the list is touched. A failed allocation
  // anywhere in the block returns false.
  std::unique_ptr<GIFFrame> blank;
  try {
    blank = std::make_unique<GIFFrame>();
    GIFPixels::SetBlank(*this, *blank, Width, Height);
    // Records past FramesCount (the blank one of an emptied object, the trailing one a
    // read may leave) are dropped, so the new record never inherits their fields.
    for (std::size_t k = std::size_t(framesCount_); k < frames_.size(); ++k) GIFPixels::Forget(*this, *frames_[k]);
    // An emptied object has count 0 and size 1, so its blank record leaves the cache and the list
    // before the new one goes in at index 0.
    frames_.resize(std::size_t(framesCount_));
    const std::size_t at = append ? frames_.size() : std::size_t(nFrame) - 1;
    frames_.insert(frames_.begin() + std::ptrdiff_t(at), std::move(blank));
  } catch (const std::bad_alloc&) {
    return false;
  }
  ++framesCount_;
  // The first frame sets the logical screen to its own size.
  if (framesCount_ == 1) {
    ScreenWidth(Width);
    ScreenHeight(Height);
  }
  return true;
}

// Checks against FramesCount, not the list size. With four frames, nFrame 2 builds {false, true,
// false, false} for the one-pass removal.
bool cGIF::FrameRemove(std::int16_t nFrame) {
  if (nFrame < 1 || nFrame > framesCount_) return false;
  std::vector<bool> removed(std::size_t(framesCount_), false);
  removed[std::size_t(nFrame) - 1] = true;
  GIFPixels::RemoveFrames(*this, removed);
  return true;
}

// Swapping the owning pointers leaves both records at their heap addresses, so the cache's hold on
// them stays good. nFrame 1 fails because frame 0 is invalid.
bool cGIF::FrameMoveUp(std::int16_t nFrame) {
  if (!FrameValid(nFrame) || !FrameValid(std::int16_t(nFrame - 1))) return false;
  std::swap(frames_[std::size_t(nFrame) - 2], frames_[std::size_t(nFrame) - 1]);
  return true;
}

bool cGIF::FrameMoveDown(std::int16_t nFrame) {
  // The INT16_MAX test keeps nFrame + 1 from overflowing the 16-bit number.
  if (!FrameValid(nFrame) || nFrame == INT16_MAX || !FrameValid(std::int16_t(nFrame + 1))) return false;
  std::swap(frames_[std::size_t(nFrame) - 1], frames_[std::size_t(nFrame)]);
  return true;
}

// ---- masks and drawing ----

bool cGIF::FrameMask(std::int16_t nFrame, std::uint8_t TransparentColorIndex) {
  // Uses Record, not Frame, so rebuilding the mask hands nothing out for good.
  GIFFrame* f = Record(nFrame);
  return f != nullptr && GIFPixels::RebuildMask(*this, *f, TransparentColorIndex);
}

bool cGIF::FrameDraw(raster::DC* hdc, std::int16_t nFrame, std::int16_t left, std::int16_t top, float ScaleFactor,
                     bool ScreenCrop) const {
  GIFFrame* f = Record(nFrame);
  if (f == nullptr) return false;
  // Image and then Mask reach the same frame, which stays among the kept frames. The image pointer
  // therefore survives the Mask call. The mask is asked for only when the frame uses transparency.
  const cDIB* image = GIFPixels::Image(*this, *f);
  const cDIB* mask = image && f->UseTransparentColor ? GIFPixels::Mask(*this, *f) : nullptr;
  if (image == nullptr || (f->UseTransparentColor && mask == nullptr)) return false;
  int srcW = image->Width();
  int srcH = image->Height();
  // With a screen width of 100 and Left 80, a 40-wide image is cut to 20. With Left 120, the width
  // becomes -20, clamps to 0, and the call returns true having drawn nothing.
  if (ScreenCrop) {
    if (f->Left + srcW > int(screen_.Width)) srcW = int(screen_.Width) - f->Left;
    if (f->Top + srcH > int(screen_.Height)) srcH = int(screen_.Height) - f->Top;
    if (srcW < 0) srcW = 0;
    if (srcH < 0) srcH = 0;
  }
  // An empty source would mean "the whole image" to cDIB::Stretch.
  if (srcW == 0 || srcH == 0) return true;
  // Sizes and positions round half to even: a width of 3 at scale 0.5 gives 1.5, which rounds to
  // 2, and a width of 5 gives 2.5, which also rounds to 2.
  const int dstW = RoundEven(float(srcW) * ScaleFactor);
  const int dstH = RoundEven(float(srcH) * ScaleFactor);
  const int dstX = RoundEven(float(left) + ScaleFactor * float(f->Left));
  const int dstY = RoundEven(float(top) + ScaleFactor * float(f->Top));
  // The AND pass with the mask keeps the destination where the frame is transparent and clears it
  // elsewhere. The OR pass then adds the image, whose transparent entry is black and so adds
  // nothing there.
  if (f->UseTransparentColor) {
    mask->Stretch(hdc, dstX, dstY, dstW, dstH, 0, 0, srcW, srcH, raster::rop::SrcAnd);
    image->Stretch(hdc, dstX, dstY, dstW, dstH, 0, 0, srcW, srcH, raster::rop::SrcPaint);
  } else {
    image->Stretch(hdc, dstX, dstY, dstW, dstH, 0, 0, srcW, srcH, raster::rop::SrcCopy);
  }
  return true;
}

// ---- logical screen and global palette ----

float cGIF::ScreenPixelAspectRatio() const { return (float(screen_.AspectByte) + 15.0f) / 64.0f; }

// Inverts the getter's (byte + 15) / 64. A ratio of 1.0 stores 49, and 49 reads back as 1.0. Only
// ratios from 15/64 to 270/64 map into a byte.
bool cGIF::ScreenPixelAspectRatio(float New_ScreenPixelAspectRatio) {
  const double v = std::nearbyint(double(New_ScreenPixelAspectRatio) * 64.0 - 15.0);
  if (!(v >= 0.0 && v <= 255.0)) return false;  // also refuses NaN
  screen_.AspectByte = std::uint8_t(v);
  return true;
}

// Gives 0 when no global palette is set. An 8-bit entry number always lies inside the 256-entry
// table.
std::uint32_t cGIF::GlobalPaletteRGBEntry(std::uint8_t nEntry) const {
  return globalPaletteExists_ ? RGBEntry(globalPalette_[nEntry]) : 0;
}

// ---- frame properties ----
// Getters give 0 / false / null for a frame number that addresses no record; setters
// refuse it.

cDIB* cGIF::FrameDIBXOR(std::int16_t nFrame) const {
  // Goes through Frame, so the first call keeps the frame's objects made for its life, even from a
  // const object.
  const GIFFrame* f = Frame(nFrame);
  return f ? f->DIBXOR.get() : nullptr;
}

cDIB* cGIF::FrameDIBAND(std::int16_t nFrame) const {
  const GIFFrame* f = Frame(nFrame);
  return f ? f->DIBAND.get() : nullptr;
}

// ImageShape reads the size without making the bitmap; the depth it reports is discarded.
bool cGIF::FrameImageSize(std::int16_t nFrame, std::int32_t& Width, std::int32_t& Height) const {
  const GIFFrame* f = Record(nFrame);
  std::int32_t bpp = 0;
  return f != nullptr && GIFPixels::ImageShape(*f, Width, Height, bpp);
}

std::int16_t cGIF::FrameDelay(std::int16_t nFrame) const {
  return GetField<std::int16_t>(*this, nFrame, &GIFFrame::Delay);
}
bool cGIF::FrameDelay(std::int16_t nFrame, std::int16_t New_Delay) {
  return SetField(*this, nFrame, &GIFFrame::Delay, New_Delay);
}

bool cGIF::FrameInterlaced(std::int16_t nFrame) const { return GetField<bool>(*this, nFrame, &GIFFrame::Interlaced); }
bool cGIF::FrameInterlaced(std::int16_t nFrame, bool New_Interlaced) {
  return SetField(*this, nFrame, &GIFFrame::Interlaced, New_Interlaced);
}

bool cGIF::FrameUseTransparentColor(std::int16_t nFrame) const {
  return GetField<bool>(*this, nFrame, &GIFFrame::UseTransparentColor);
}
bool cGIF::FrameUseTransparentColor(std::int16_t nFrame, bool New_UseTransparentColor) {
  return SetField(*this, nFrame, &GIFFrame::UseTransparentColor, New_UseTransparentColor);
}

bool cGIF::FrameUserInput(std::int16_t nFrame) const { return GetField<bool>(*this, nFrame, &GIFFrame::UserInput); }
bool cGIF::FrameUserInput(std::int16_t nFrame, bool New_FrameUserInput) {
  return SetField(*this, nFrame, &GIFFrame::UserInput, New_FrameUserInput);
}

std::int16_t cGIF::FrameLeft(std::int16_t nFrame) const {
  return GetField<std::int16_t>(*this, nFrame, &GIFFrame::Left);
}
bool cGIF::FrameLeft(std::int16_t nFrame, std::int16_t New_FrameLeft) {
  return SetField(*this, nFrame, &GIFFrame::Left, New_FrameLeft);
}

std::int16_t cGIF::FrameTop(std::int16_t nFrame) const { return GetField<std::int16_t>(*this, nFrame, &GIFFrame::Top); }
bool cGIF::FrameTop(std::int16_t nFrame, std::int16_t New_FrameTop) {
  return SetField(*this, nFrame, &GIFFrame::Top, New_FrameTop);
}

std::uint8_t cGIF::FrameDisposalMethod(std::int16_t nFrame) const {
  return GetField<std::uint8_t>(*this, nFrame, &GIFFrame::DisposalMethod);
}
bool cGIF::FrameDisposalMethod(std::int16_t nFrame, std::uint8_t New_DisposalMethod) {
  return SetField(*this, nFrame, &GIFFrame::DisposalMethod, New_DisposalMethod);
}

std::uint8_t cGIF::FrameTransparentColorIndex(std::int16_t nFrame) const {
  return GetField<std::uint8_t>(*this, nFrame, &GIFFrame::TransparentColorIndex);
}
bool cGIF::FrameTransparentColorIndex(std::int16_t nFrame, std::uint8_t New_TransparentColorIndex) {
  return SetField(*this, nFrame, &GIFFrame::TransparentColorIndex, New_TransparentColorIndex);
}

bool cGIF::LocalPaletteUsed(std::int16_t nFrame) const {
  return GetField<bool>(*this, nFrame, &GIFFrame::LocalPaletteUsed);
}
bool cGIF::LocalPaletteUsed(std::int16_t nFrame, bool New_LocalPaletteUsed) {
  return SetField(*this, nFrame, &GIFFrame::LocalPaletteUsed, New_LocalPaletteUsed);
}

bool cGIF::LocalPaletteSorted(std::int16_t nFrame) const {
  return GetField<bool>(*this, nFrame, &GIFFrame::LocalPaletteSorted);
}
bool cGIF::LocalPaletteSorted(std::int16_t nFrame, bool New_LocalPaletteSorted) {
  return SetField(*this, nFrame, &GIFFrame::LocalPaletteSorted, New_LocalPaletteSorted);
}

std::int16_t cGIF::LocalPaletteEntries(std::int16_t nFrame) const {
  return GetField<std::int16_t>(*this, nFrame, &GIFFrame::LocalPaletteEntries);
}
bool cGIF::LocalPaletteEntries(std::int16_t nFrame, std::int16_t New_LocalPaletteEntries) {
  return SetField(*this, nFrame, &GIFFrame::LocalPaletteEntries, New_LocalPaletteEntries);
}

// The record lives on the heap, so the pointer stays valid while the record exists. No images are
// made.
RGBQUAD* cGIF::lpLocalPalette(std::int16_t nFrame) {
  GIFFrame* f = Record(nFrame);
  return f ? f->LocalPalette.data() : nullptr;
}

std::uint32_t cGIF::LocalPaletteRGBEntry(std::int16_t nFrame, std::uint8_t nEntry) const {
  const GIFFrame* f = Record(nFrame);
  // Any 8-bit entry lies inside the 256-entry table, whatever LocalPaletteEntries holds.
  return f ? RGBEntry(f->LocalPalette[nEntry]) : 0;
}
