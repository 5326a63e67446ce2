// cGIF: an animated GIF in memory (logical screen, global palette, loop count and a
// list of frames numbered from 1), with its reader, its writer and masked drawing.
//
// Frame numbers that do not address a stored record are refused: setters and actions
// return false and change nothing, getters give 0 / false / null. FrameValid() tells a
// caller beforehand. Nothing throws.
//
// The frames are kept compressed (GIFFrameStore.h): a frame's pixels are decoded when
// something reads them, into a small cache of the frames used last. What every member
// returns and draws is what it would be if each frame held its bitmaps all the time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/dib/cDIB.h"
#include "imaging/gif/GIFFrameStore.h"

class GIFByteSink;
class GIFPixels;

struct GIFFrame {
  std::unique_ptr<cDIB> DIBXOR;  // 8-bpp image; its transparent entry is black
  std::unique_ptr<cDIB> DIBAND;  // 1-bpp mask; bit 1 where the image is transparent
  std::int16_t Left = 0;
  std::int16_t Top = 0;
  bool Interlaced = false;
  bool UseTransparentColor = false;
  std::int16_t TransparentColorIndex = 0;
  std::int16_t Delay = 0;  // hundredths of a second
  std::uint8_t DisposalMethod = 0;
  bool UserInput = false;
  bool LocalPaletteUsed = false;
  bool LocalPaletteSorted = false;
  std::int16_t LocalPaletteEntries = 0;
  std::array<RGBQUAD, 256> LocalPalette{};
  // The library's own: how the frame keeps its pixels while DIBXOR and DIBAND are not
  // made.
  GIFFrameStore Store;
};

// The logical screen record in the file's layout.
struct GIFScreenRecord {
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint8_t Flags = 0;
  std::uint8_t BackgroundColorIndex = 0;
  std::uint8_t AspectByte = 0;
};

class cGIF {
 public:
  cGIF();
  ~cGIF();
  cGIF(const cGIF&) = delete;
  cGIF& operator=(const cGIF&) = delete;

  // Reader.
  bool LoadFromFile(const std::string& FileName);
  bool LoadFromStream(const std::vector<std::uint8_t>& Stream);

  // Writer. Save writes a temporary file next to FileName and renames it over FileName
  // only once the whole file was written and closed; on failure an existing file keeps
  // its old contents and no temporary is left. Everything that makes a save fail (an
  // object that never had frames, a frame image that is missing, not 8 bpp or larger
  // than 65535, a frame with no table to index, a table of more than 256 entries) is
  // found before the first byte goes out. SaveToStream replaces Stream on success only;
  // SaveToSink may have written part of the file when the sink fails. Pixels above a
  // frame's colour table are kept: the frame's code size grows to hold them.
  bool Save(const std::string& FileName);
  bool SaveToStream(std::vector<std::uint8_t>& Stream);
  bool SaveToSink(GIFByteSink& Sink);

  void Destroy();

  bool FrameDraw(raster::DC* hdc, std::int16_t nFrame, std::int16_t left, std::int16_t top, float ScaleFactor,
                 bool ScreenCrop) const;
  // FrameDraw and FrameMask fail on a record without images.
  bool FrameMask(std::int16_t nFrame, std::uint8_t TransparentColorIndex);
  // Appends when nFrame > FramesCount or the list is empty; refuses nFrame < 1 on a
  // filled list, and a size whose image and mask cannot be created (0 pixels), changing
  // nothing. The new record is blank whatever the storage held.
  bool FrameInsert(std::int16_t nFrame, std::int16_t Width, std::int16_t Height);
  bool FrameRemove(std::int16_t nFrame);
  bool FrameMoveUp(std::int16_t nFrame);
  bool FrameMoveDown(std::int16_t nFrame);

  // True when nFrame addresses a stored record.
  bool FrameValid(std::int16_t nFrame) const;

  std::int16_t AnimationLoops() const { return animationLoops_; }
  void AnimationLoops(std::int16_t New_AnimationLoops) { animationLoops_ = New_AnimationLoops; }
  std::int16_t ScreenWidth() const { return std::int16_t(screen_.Width); }
  void ScreenWidth(std::int16_t New_ScreenWidth) { screen_.Width = std::uint16_t(New_ScreenWidth); }
  std::int16_t ScreenHeight() const { return std::int16_t(screen_.Height); }
  void ScreenHeight(std::int16_t New_ScreenHeight) { screen_.Height = std::uint16_t(New_ScreenHeight); }
  std::uint8_t ScreenBackgroundColorIndex() const { return screen_.BackgroundColorIndex; }
  void ScreenBackgroundColorIndex(std::uint8_t New_ScreenBackgroundColorIndex) {
    screen_.BackgroundColorIndex = New_ScreenBackgroundColorIndex;
  }
  float ScreenPixelAspectRatio() const;
  // False (nothing stored) when the value does not map into a byte.
  bool ScreenPixelAspectRatio(float New_ScreenPixelAspectRatio);

  RGBQUAD* lpGlobalPalette() { return globalPalette_.data(); }
  const RGBQUAD* lpGlobalPalette() const { return globalPalette_.data(); }
  std::uint32_t GlobalPaletteRGBEntry(std::uint8_t nEntry) const;
  bool GlobalPaletteExists() const { return globalPaletteExists_; }
  void GlobalPaletteExists(bool New_GlobalPaletteExists) { globalPaletteExists_ = New_GlobalPaletteExists; }
  bool GlobalPaletteSorted() const { return globalPaletteSorted_; }
  void GlobalPaletteSorted(bool New_GlobalPaletteSorted) { globalPaletteSorted_ = New_GlobalPaletteSorted; }
  std::int16_t GlobalPaletteEntries() const { return globalPaletteEntries_; }
  void GlobalPaletteEntries(std::int16_t New_GlobalPaletteEntries) { globalPaletteEntries_ = New_GlobalPaletteEntries; }

  // At most 32767. Loops over the frames count in int: a 16-bit counter wraps to a
  // negative number after frame 32767 instead of ending the loop.
  std::int16_t FramesCount() const { return framesCount_; }

  // The frame's image and mask objects. From the first call on they stay made for the
  // frame's life, the caller may draw into them, and Save encodes them each time.
  cDIB* FrameDIBXOR(std::int16_t nFrame) const;
  cDIB* FrameDIBAND(std::int16_t nFrame) const;

  // The size of the frame's image, as FrameDIBXOR's object would give it (0 x 0 without a
  // bitmap), without making the bitmap. False for a bad number or a record without one.
  bool FrameImageSize(std::int16_t nFrame, std::int32_t& Width, std::int32_t& Height) const;

  std::int16_t FrameDelay(std::int16_t nFrame) const;
  bool FrameDelay(std::int16_t nFrame, std::int16_t New_Delay);
  bool FrameInterlaced(std::int16_t nFrame) const;
  bool FrameInterlaced(std::int16_t nFrame, bool New_Interlaced);
  bool FrameUseTransparentColor(std::int16_t nFrame) const;
  bool FrameUseTransparentColor(std::int16_t nFrame, bool New_UseTransparentColor);
  bool FrameUserInput(std::int16_t nFrame) const;
  bool FrameUserInput(std::int16_t nFrame, bool New_FrameUserInput);
  std::int16_t FrameLeft(std::int16_t nFrame) const;
  bool FrameLeft(std::int16_t nFrame, std::int16_t New_FrameLeft);
  std::int16_t FrameTop(std::int16_t nFrame) const;
  bool FrameTop(std::int16_t nFrame, std::int16_t New_FrameTop);
  std::uint8_t FrameDisposalMethod(std::int16_t nFrame) const;
  bool FrameDisposalMethod(std::int16_t nFrame, std::uint8_t New_DisposalMethod);
  std::uint8_t FrameTransparentColorIndex(std::int16_t nFrame) const;
  bool FrameTransparentColorIndex(std::int16_t nFrame, std::uint8_t New_TransparentColorIndex);

  // Valid until the next change of the frame list. Null for a bad frame number.
  RGBQUAD* lpLocalPalette(std::int16_t nFrame);
  std::uint32_t LocalPaletteRGBEntry(std::int16_t nFrame, std::uint8_t nEntry) const;
  bool LocalPaletteUsed(std::int16_t nFrame) const;
  bool LocalPaletteUsed(std::int16_t nFrame, bool New_LocalPaletteUsed);
  bool LocalPaletteSorted(std::int16_t nFrame) const;
  bool LocalPaletteSorted(std::int16_t nFrame, bool New_LocalPaletteSorted);
  std::int16_t LocalPaletteEntries(std::int16_t nFrame) const;
  bool LocalPaletteEntries(std::int16_t nFrame, std::int16_t New_LocalPaletteEntries);

  // The record itself, its image and mask made as FrameDIBXOR makes them. Null for a bad
  // number. The library's own code reaches records through GIFPixels.
  GIFFrame* Frame(std::int16_t nFrame);
  const GIFFrame* Frame(std::int16_t nFrame) const;

  const GIFScreenRecord& ScreenRecord() const { return screen_; }

 private:
  friend class cGIFReader;
  friend class cGIFWriter;
  friend class GIFPixels;

  // The record without making its images; null for a bad number.
  GIFFrame* Record(std::int16_t nFrame) const;

  std::string signature_;
  std::string version_;
  GIFScreenRecord screen_{};
  std::int16_t animationLoops_ = 0;
  bool globalPaletteExists_ = false;
  bool globalPaletteSorted_ = false;
  std::int16_t globalPaletteEntries_ = 0;
  std::array<RGBQUAD, 256> globalPalette_{};
  // Records 1..n live at index 0..n-1, each on the heap, so that the cache can hold on
  // to them while the list changes. Empty only for a new object; an emptied object keeps
  // one blank record.
  std::vector<std::unique_ptr<GIFFrame>> frames_;
  std::int16_t framesCount_ = 0;
  mutable GIFFrameCache cache_;
};
