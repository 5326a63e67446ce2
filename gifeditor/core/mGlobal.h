// mGlobal: every change of the edited picture. A picture becomes a 32-bit true-colour
// image reduced to an 8-bit working image, or, at 8 bits per pixel or fewer, a working
// image with its own palette; the display composes the working image and its
// transparency mask over the checker into the canvas image.
//
// The operations work on Editor() and drive the window through the installed view.
#pragma once

#include <cstdint>

#include "gifeditor/core/EditorState.h"
#include "gifeditor/core/EditorView.h"
#include "platform/raster/raster.h"

namespace mGlobal {

// The window the operations drive; null: none (the images alone change).
void SetView(EditorView* View);

// Makes the picture the edited one, by the true-colour road (more than 8 bits per
// pixel) or the paletted road. False, with nothing changed, when the picture is missing,
// is not a bitmap or cannot be copied.
bool AdoptPicture(const raster::Picture* Picture);
// Working image and palette from a bitmap of at most 8 bits per pixel: its colour table,
// 2, 16 or 256 entries, and each pixel on an entry of its own colour.
void LoadPalettedImage(const cDIB& oSource);
// Working image and palette reduced from TrueColorDIB by the current palette mode and
// dither method; without a true-colour image the palette alone follows the mode.
void ReduceTrueColor();
// Every new working image, and every compacted one, starts opaque: transparency off,
// index 0, "Transparent" cleared.
void ClearTransparency();
// Rebuilds the canvas image from the checker, the mask and the working image, repaints
// it and shows the image information.
void ComposeDisplay();
// CurrentWidth and CurrentHeight, the new-size boxes and the information labels.
void ShowImageInfo();
// The mask (bit 1 exactly at the pixels of TransparentIndex while UseTransparent) and the
// image's display table (oPal's table, that entry black while UseTransparent).
void BuildMask(cDIB& oImage, cDIB& oMask, const cPal8bpp& oPal, bool UseTransparent, std::uint8_t TransparentIndex);
// The enabled states for a working image (W), a true-colour image (O) and the
// "Transparent" check box.
ControlStates StatesFor(bool WorkingExists, bool TrueColorExists, bool TransparentChecked);
void UpdateControls();
// Releases the canvas image, every image, the palette and the checker, and lets go of
// the view.
void ReleaseAll();

// The checker bitmap "Back": 16 x 16 pixels, four 8 x 8 squares, silver (192, 192, 192)
// at the top left and bottom right, white at the other two.
raster::PicturePtr BackPicture();

}  // namespace mGlobal
