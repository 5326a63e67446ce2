// Transparency picking: the Transparency check box, Pick Color on the canvas, and the
// hidden optimiser check box.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "converter/app/frmConverting.h"
#include "converter/app/frmMain.h"
#include "imaging/canvas/ucCanvas.h"
#include "imaging/dither/mDither8bpp.h"
#include "imaging/gif/cGIF.h"
#include "imaging/gif/mGIFExt.h"

namespace {
constexpr int kLeftButton = 1;
}

// Shows the progress window with Cancel disabled, applies the current TransparencyOn and
// TransparentIndex to the whole animation, and restarts the GIF preview so the pane shows the new
// frames. It then deletes the progress window held by Converting.
void frmMain::ApplyTransparency() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  frmConverting& progress = ProgressDialog();
  progress.Cmd_Cancel->setEnabled(false);
  progress.show();
  progress.SetText("Transparency...");
  // One turn so the dialog appears; the pass itself takes no input.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  mGIFExt::SetTransparency(*Animation, TransparencyOn, TransparentIndex, progress);
  QApplication::restoreOverrideCursor();
  StartGIFPreview();
  delete Converting.data();
}

// Does nothing without frames. Each toggle re-runs the pass, and Pick Color is usable only while
// transparency is on.
void frmMain::chkTransparent_Click() {
  if (!Animation || Animation->FramesCount() == 0) return;
  TransparencyOn = c.chkTransparent->isChecked();
  c.cmdPickColor->setEnabled(TransparencyOn);
  ApplyTransparency();
}

// Stops playback on frame 1, so the picked pixel comes from a still frame; PreviewFrame is 1 when
// the mouse handlers read it.
void frmMain::cmdPickColor_Click() {
  if (!TransparencyOn) return;
  ColorPickMode = true;
  Canvas->WorkMode(1);
  tmrDelay->stop();
  PreviewFrame = 1;
  ShowPreviewFrame();
}

// A press picks at once, like a move with the button held, but only while the canvas has a
// picture.
void frmMain::Canvas_MouseDown(int button, int shift, int x, int y) {
  if (Canvas->DIB.hDIB() && ColorPickMode) Canvas_MouseMove(button, shift, x, y);
}

void frmMain::Canvas_MouseMove(int button, int, int x, int y) {
  if (button != kLeftButton || !Animation || Animation->FramesCount() == 0 || !ColorPickMode) return;
  const cDIB* first = Animation->FrameDIBXOR(1);
  const int left = Animation->FrameLeft(1), top = Animation->FrameTop(1);
  // Accepts x from left up to width minus left, using frame 1's offsets and size; with left 10 and
  // width 100, x runs from 10 to 89.
  const bool inside = top <= y && y < first->Height() - top && left <= x && x < first->Width() - left;
  if (!inside) return;
  const cDIB* shown = Animation->FrameDIBXOR(PreviewFrame);
  if (!shown) return;
  // The pixel is read at the point shifted by the frame's offset: x 20 with left 10 reads column
  // 30. When no index comes back, the last picked index stays.
  if (const auto index = mDither8bpp::GetPixelIndex(*shown, left + x, top + y)) TransparentIndex = *index;
}

// Releasing the button ends picking and applies the last index picked while the button was held.
void frmMain::Canvas_MouseUp(int button, int, int, int) {
  if (button != kLeftButton || !ColorPickMode) return;
  ColorPickMode = false;
  Canvas->WorkMode(0);
  ApplyTransparency();
}

// Unchecking does nothing.
void frmMain::Chk_OptimizeGif_Click() {
  if (!c.Chk_OptimizeGif->isChecked() || !Animation) return;
  tmrDelay->stop();
  frmConverting& progress = ProgressDialog();
  progress.show();
  progress.SetText("Palette Optimizing...");
  mGIFExt::OptimizePalette(*Animation, progress);
  // Read back from frame 1 after the palette pass, so later transparency uses the index the frames
  // now carry.
  TransparentIndex = Animation->FrameTransparentColorIndex(1);
  progress.SetText("Frame Optimizing...");
  mGIFExt::OptimizeFrames(*Animation, progress);
  progress.SetText("Creating...");
  StartGIFPreview();
  c.chkTransparent->setEnabled(false);
  c.cmdPickColor->setEnabled(false);
  if (ColorPickMode) {
    ColorPickMode = false;
    Canvas->WorkMode(0);
  }
  delete Converting.data();
  ShowGIFInfo();
}
