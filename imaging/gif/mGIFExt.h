// mGIFExt: edits that act on a whole animation at once. Each reports its progress
// through the caller's ProgressIndicator (Max and Value only) and keeps no state.
#pragma once

#include <cstdint>

class cGIF;
class ProgressIndicator;

namespace mGIFExt {

// Drops the global palette entries that no pixel of a frame without its own table uses
// and renumbers those frames' pixels, keeping the entries' order. A frame's transparent
// index counts as used, so that its colour keeps a place of its own and no real colour
// becomes transparent. One entry used gives two (the second old entry 0's colour).
// Gives the number of entries removed; 0 without a global palette.
std::uint8_t OptimizePalette(cGIF& oGIF, ProgressIndicator& ProgressBar);

// Crops every frame to the rectangle that it changes and removes the frames that change
// nothing, adding their delay to the frame before (at most 32767). With a transparent
// first frame every frame keeps its non-transparent pixels only (disposal 3); a first
// frame that is all transparent stays as one transparent pixel. Without, frame 1 stays
// whole and the others keep what differs from the frame before (disposal 1).
// False, with nothing changed, unless every frame is an 8-bit image of the logical
// screen's size at (0, 0); also false for an animation without frames.
bool OptimizeFrames(cGIF& oGIF, ProgressIndicator& ProgressBar);

// Gives every frame the same transparency setting and rebuilds its mask.
void SetTransparency(cGIF& oGIF, bool UseTransparentColor, std::uint8_t TransparentColorIndex,
                     ProgressIndicator& ProgressBar);

}  // namespace mGIFExt
