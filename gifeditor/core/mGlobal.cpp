/*
 * Keeps Editor()'s images, palette and window in step. A picture deeper than 8 bits is kept as a
 * true-colour copy and dithered into the 8-bit working image. A shallower one is copied together
 * with its table. Both roads end in ClearTransparency, then ComposeDisplay layers checker, mask
 * and working image into the canvas, and UpdateControls sets which controls are enabled. Window
 * calls go through View(), which falls back to a headless view so the images still change with no
 * window installed.
 */
#include "gifeditor/core/mGlobal.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gifeditor/core/HeadlessEditorView.h"
#include "imaging/dither/mDither8bpp.h"

namespace mGlobal {
namespace {

// A function-local static, so the pointer exists before any SetView call.
EditorView*& Installed() {
  static EditorView* view = nullptr;
  return view;
}

// Stands in while no window is installed: the operations still compose their image.
EditorView& View() {
  static HeadlessEditorView none;
  return Installed() ? *Installed() : none;
}

std::vector<std::uint8_t> TableBytes(const cPal8bpp& oPal) {
  // Always 256 four-byte entries, all zero when the palette has no table.
  std::vector<std::uint8_t> table(256 * sizeof(RGBQUAD), 0);
  if (const RGBQUAD* entries = oPal.lpPalette()) std::memcpy(table.data(), entries, table.size());
  return table;
}

void SetEntry(std::vector<std::uint8_t>& table, std::uint8_t index, std::uint8_t value) {
  // Sets all four bytes of one entry: 0 makes it black, 255 makes it white.
  std::fill_n(table.begin() + 4 * std::ptrdiff_t(index), 4, value);
}

}  // namespace

void SetView(EditorView* View) { Installed() = View; }

void ClearTransparency() {
  EditorState& e = Editor();
  e.UseTransparency = false;
  e.TransparencyIndex = 0;
  View().UncheckTransparent();
}

bool AdoptPicture(const raster::Picture* Picture) {
  cDIB bitmap;
  // A failed load returns before any editor state is touched.
  if (bitmap.CreateFromStdPicture(Picture, false) == 0) return false;
  EditorState& e = Editor();
  if (bitmap.BPP() > 8) {
    // Made aside, so that a copy that fails leaves the previous picture whole.
    cDIB trueColor;
    const raster::PicturePtr copy = bitmap.Image();
    if (trueColor.CreateFromStdPicture(copy.get(), true) == 0) return false;
    e.TrueColorDIB.Swap(trueColor);
    ReduceTrueColor();
  } else {
    // The paletted road drops any earlier true-colour image, so UpdateControls disables the
    // TrueColor control.
    e.TrueColorDIB.Destroy();
    LoadPalettedImage(bitmap);
  }
  ComposeDisplay();
  UpdateControls();
  return true;
}

void LoadPalettedImage(const cDIB& oSource) {
  EditorState& e = Editor();
  std::vector<std::uint8_t> table;
  oSource.GetPalette(table);
  // The working image and mask are sized from the source. The palette is set before LoadBlt so the
  // copied pixels land in the same table.
  e.WorkingDIB.Create(oSource.Width(), oSource.Height(), 8);
  e.MaskDIB.Create(oSource.Width(), oSource.Height(), 1);
  e.WorkingDIB.SetPalette(table);
  View().BusyPointer(true);
  e.WorkingDIB.LoadBlt(oSource.hdc(), 0, 0, 0, 0);
  View().BusyPointer(false);
  e.WorkingPalette.SetPalette(table);
  ClearTransparency();
}

void ReduceTrueColor() {
  EditorState& e = Editor();
  e.WorkingDIB.Create(e.TrueColorDIB.Width(), e.TrueColorDIB.Height(), 8);
  e.MaskDIB.Create(e.TrueColorDIB.Width(), e.TrueColorDIB.Height(), 1);
  View().BusyPointer(true);
  // When dithering fails, only the palette is still built from TrueColorDIB.
  if (!mDither8bpp::DitherTo8bpp(e.TrueColorDIB, e.WorkingDIB, e.WorkingPalette, false, mDither8bpp::EditorSampling))
    mDither8bpp::BuildPalette(e.TrueColorDIB, e.WorkingPalette, mDither8bpp::EditorSampling);
  View().BusyPointer(false);
  ClearTransparency();
}

void ComposeDisplay() {
  EditorState& e = Editor();
  EditorView& view = View();
  cDIB& canvas = view.CanvasImage();
  canvas.Create(e.WorkingDIB.Width(), e.WorkingDIB.Height(), 32);
  // The canvas is resized before drawing, so the layers below fill its new size.
  view.CanvasResize();
  const int w = canvas.Width(), h = canvas.Height();
  // Where the mask is white the checker stays, where it is black the canvas turns black
  // and takes the image's colour; transparent pixels are black in the image's table.
  e.BackTile.Tile(canvas.hdc(), 0, 0, w, h, true);
  e.MaskDIB.Stretch(canvas.hdc(), 0, 0, e.MaskDIB.Width(), e.MaskDIB.Height(), 0, 0, 0, 0, raster::rop::SrcAnd);
  e.WorkingDIB.Stretch(canvas.hdc(), 0, 0, w, h, 0, 0, 0, 0, raster::rop::SrcPaint);
  view.CanvasRepaint();
  ShowImageInfo();
}

void ShowImageInfo() {
  EditorState& e = Editor();
  const cDIB& image = e.WorkingDIB;
  // An empty image stores 1 × 1 for the size boxes, while the labels get the real size.
  const bool none = image.Height() < 1 || image.Width() < 1;
  e.CurrentWidth = none ? 1 : image.Width();
  e.CurrentHeight = none ? 1 : image.Height();
  View().WriteNewSize(e.CurrentWidth, e.CurrentHeight);
  View().ShowImageLabels(image.Width(), image.Height(), e.WorkingPalette.Entries());
}

void BuildMask(cDIB& oImage, cDIB& oMask, const cPal8bpp& oPal, bool UseTransparent, std::uint8_t TransparentIndex) {
  std::vector<std::uint8_t> display = TableBytes(oPal);
  // Mask index 0 is black (opaque) and index 1 is white (checker shows through).
  oMask.SetPalette({0, 0, 0, 0, 255, 255, 255, 0});
  if (UseTransparent) {
    SetEntry(display, TransparentIndex, 0);
    // The chosen entry white, every other black: the copy into the mask sets its bits.
    std::vector<std::uint8_t> selection(display.size(), 0);
    SetEntry(selection, TransparentIndex, 255);
    oImage.SetPalette(selection);
    oMask.LoadBlt(oImage.hdc(), 0, 0, 0, 0);
  } else {
    // Without transparency the whole mask is black, so every pixel is opaque.
    oMask.Cls(0);
  }
  oImage.SetPalette(display);
}

ControlStates StatesFor(bool WorkingExists, bool TrueColorExists, bool TransparentChecked) {
  ControlStates s;
  s.Transparent = WorkingExists;
  s.PickColor = WorkingExists && TransparentChecked;
  s.SaveOptions = WorkingExists;
  s.TrueColor = TrueColorExists;
  s.Save = WorkingExists;
  return s;
}

void UpdateControls() {
  const EditorState& e = Editor();
  View().EnableControls(
      StatesFor(e.WorkingDIB.hDIB() != nullptr, e.TrueColorDIB.hDIB() != nullptr, View().TransparentChecked()));
}

void ReleaseAll() {
  EditorState& e = Editor();
  View().CanvasImage().Destroy();
  e.TrueColorDIB.Destroy();
  e.WorkingDIB.Destroy();
  e.MaskDIB.Destroy();
  e.WorkingPalette.Destroy();
  e.BackTile.DestroyPattern();
  SetView(nullptr);
}

raster::PicturePtr BackPicture() {
  constexpr int kSize = 16, kSquare = 8;
  raster::Bitmap* bitmap = raster::createCompatibleBitmap(kSize, kSize);
  // A failed bitmap creation returns a null picture.
  if (!bitmap) return nullptr;
  for (int y = 0; y < kSize; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(bitmap->row(y));
    // When x and y fall on the same side of 8 the pixel is silver. For example (3, 3) is 0xC0C0C0
    // and (10, 3) is white.
    for (int x = 0; x < kSize; ++x) row[x] = (x < kSquare) == (y < kSquare) ? 0xC0C0C0u : 0xFFFFFFu;
  }
  return std::make_shared<raster::Picture>(bitmap);
}

}  // namespace mGlobal
