// The editor's state: the images of the one picture it edits and the flags that go with
// them. One set for the program, made empty when first used.
#pragma once

#include <cstdint>
#include <string>

#include "imaging/dib/cDIB.h"
#include "imaging/palette/cPal8bpp.h"
#include "imaging/tile/cTile.h"

struct EditorState {
  // The picture at 32 bits; every re-reduction and every resize starts from it. Empty
  // before the first picture and after a picture of at most 8 bits per pixel.
  cDIB TrueColorDIB;
  // 8 bits per pixel, every value below WorkingPalette.Entries(). Its colour table is the
  // palette's, except that the transparent entry is black while transparency is on.
  cDIB WorkingDIB;
  // What the writer saves; it always keeps the real colours.
  cPal8bpp WorkingPalette;
  // 1 bit per pixel, {black, white}: bit 1 where the picture is transparent. Display only.
  cDIB MaskDIB;
  // The checker under transparent pixels.
  cTile BackTile;
  bool UseTransparency = false;
  std::uint8_t TransparencyIndex = 0;
  bool PickMode = false;
  bool SaveInterlaced = false;
  std::string SaveComment;
  // The working image's size as last shown; 1 x 1 without one. The resize panel's base.
  std::int32_t CurrentWidth = 1;
  std::int32_t CurrentHeight = 1;
  // Raised while one size box's change handling writes the other.
  bool ChangingWidth = false;
  bool ChangingHeight = false;
};

EditorState& Editor();
// Replaces the state with a new, empty one (a test starts from it).
void ResetEditor();
