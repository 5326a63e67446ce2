// mAVIImp: the frames of an AVI file's video stream become the frames of an animation,
// each drawn at the target size, reduced to 8 bits with the palette of the first frame
// and given disposal method 3 and the chosen delay.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "imaging/common/ProgressIndicator.h"

class cGIF;

namespace mAVIImp {

inline constexpr int MaxFrames = 1500;

// What the GIF settings dialog holds: the target width and height as digit texts and
// the frame delay in seconds with a point as decimal sign.
struct ImportSettings {
  std::string WidthText;
  std::string HeightText;
  std::string DelayText;
  // Lets the caller's window events run once per frame (none when empty).
  std::function<void()> DoEvents;
  // The bytes the frames may take at most; 0: the machine's physical memory.
  std::uint64_t MemoryBytes = 0;

  // Threads that reduce and encode the frames after the first; 0: as many as the machine
  // has cores for, within the memory the frames' pictures may take. The bytes are the
  // same whatever the number.
  int Workers = 0;
};

// The delay text in seconds as hundredths of a second, rounded half to even and kept
// within a frame's 16-bit delay ("0.5" gives 50, anything past 327.67 s gives 32767).
std::int16_t DelayHundredths(const std::string& seconds);
// The leading decimal number of a text (blanks before it skipped), rounded half to even
// and kept within a screen's 16-bit size; 0 when there is none.
std::int32_t LeadingSize(const std::string& text);

// The bytes an import of `frames` frames holds: the 32-bit work bitmap at the target size
// and, for every frame, its 8-bit image at the target size, its 1-bit mask at the stream's
// frame size and its palette.
std::uint64_t ImportBytes(std::int32_t targetWidth, std::int32_t targetHeight, std::int32_t streamWidth,
                          std::int32_t streamHeight, std::int64_t frames);

// Appends the frames to oGIF, which the caller has emptied. ProgressBar gets Max = the
// stream length, Value = n after frame n, and 0 at the end. True when every frame up to
// the stream length (or frame 1500) was read. False when the file holds no readable video
// stream or its frames at the target size would not fit in memory (oGIF and ProgressBar
// untouched, nothing allocated), or a frame cannot be read (the frames before it
// complete, that one blank; screen and global palette set as on success).
bool ImportAVI(const std::string& FileName, cGIF& oGIF, ProgressIndicator& ProgressBar,
               const ImportSettings& Settings);

}  // namespace mAVIImp
