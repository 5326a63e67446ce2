// The result pane: the GIF player with its frame timer and disposal into the back
// buffer, and the SWF player's position poll; both share the buttons and the slider.
#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "converter/app/frmMain.h"
#include "converter/state/ConverterState.h"
#include "imaging/canvas/ucCanvas.h"
#include "imaging/dib/cDIB.h"
#include "imaging/gif/cGIF.h"
#include "imaging/tile/cTile.h"
#include "platform/swf/SwfPlayer.h"

namespace {

bool isGif() { return Shared().OutputFormat == "GIF"; }

// The frame timer's interval for a delay in hundredths of a second.
int delayInterval(int d) {
  if (d < 0) return 60000;
  if (d == 0) return 100;
  if (d <= 4) return 50;
  return d * 10;
}

}  // namespace

int frmMain::PreviewInterval(int delay) { return delayInterval(delay); }

void frmMain::StartGIFPreview() {
  tmrDelay->stop();
  PreviewFrameCount = Animation->FramesCount();
  if (PreviewFrame < 1 || PreviewFrame > PreviewFrameCount) PreviewFrame = 1;
  const int w = Animation->ScreenWidth(), h = Animation->ScreenHeight();
  Canvas->DIB.Create(w, h, 32);
  Canvas->Resize();
  if (!BackBuffer) BackBuffer = std::make_unique<cDIB>();
  BackBuffer->Create(w, h, 24);
  if (!BackgroundTile) BackgroundTile = std::make_unique<cTile>();
  BackgroundTile->SetPatternFromSolidColor(Canvas->BackColor());
  BackgroundTile->Tile(Canvas->DIB.hdc(), 0, 0, w, h, false);
  BackgroundTile->Tile(BackBuffer->hdc(), 0, 0, w, h, false);
  if (PreviewFrameCount < 2) {
    Animation->FrameDraw(Canvas->DIB.hdc(), 1, 0, 0, 1.0f, false);
    Canvas->Repaint();
    return;
  }
  PreviewFrame = PreviewFrameCount;
  tmrDelay->setInterval(1);
  tmrDelay->start();
}

void frmMain::tmrDelay_Timer() {
  if (PreviewFrame < PreviewFrameCount) {
    ++PreviewFrame;
  } else {
    if (!c.Chk_Repeat->isChecked()) tmrDelay->stop();
    PreviewFrame = 1;
  }
  ShowPreviewFrame();
}

void frmMain::ShowPreviewFrame() {
  if (!Animation || !Animation->FrameValid(PreviewFrame) || !BackBuffer) return;
  const std::int16_t n = PreviewFrame;
  tmrDelay->setInterval(delayInterval(Animation->FrameDelay(n)));
  const int w = Animation->ScreenWidth(), h = Animation->ScreenHeight();
  if (n == 1)
    BackgroundTile->Tile(Canvas->DIB.hdc(), 0, 0, w, h, false);
  else
    Canvas->DIB.LoadBlt(BackBuffer->hdc(), 0, 0, 0, 0);
  Animation->FrameDraw(Canvas->DIB.hdc(), n, 0, 0, 1.0f, false);
  const int disposal = Animation->FrameDisposalMethod(n);
  if (disposal <= 1) {
    BackBuffer->LoadBlt(Canvas->DIB.hdc(), 0, 0, 0, 0);
  } else if (disposal == 2) {
    // The frame's size, without keeping its pixels made for good as FrameDIBXOR would.
    std::int32_t width = 0, height = 0;
    Animation->FrameImageSize(n, width, height);
    BackgroundTile->Tile(BackBuffer->hdc(), Animation->FrameLeft(n), Animation->FrameTop(n), width, height, false);
  }
  SetSliderGif(n);
  Canvas->Repaint();
}

// The program's writes of the slider move it and its label, and never run the handler.
void frmMain::SetSliderGif(int value) {
  writingSliderGif_ = true;
  c.Slider_Gif->setValue(value);
  writingSliderGif_ = false;
  if (isGif()) c.lbl_CurrentFrame->setText(QString("Frame : %1").arg(c.Slider_Gif->value()));
}

void frmMain::Gif_Control_Click(int index) {
  if (!c.Gif_Control[0]->isEnabled()) return;
  if (isGif()) {
    switch (index) {
      case 0: tmrDelay->start(); break;
      case 1: tmrDelay->stop(); break;
      case 2:
        tmrDelay->stop();
        SetSliderGif(1);
        Slider_Gif_Change();
        break;
      default: break;
    }
    return;
  }
  switch (index) {
    case 0:
      ShockwaveFlash->Play();
      // Without a movie (after an FLV run) there is no position to follow.
      if (ShockwaveFlash->FrameNum() >= 0) Timer_SWF->start();
      break;
    case 1: ShockwaveFlash->StopPlay(); break;
    case 2:
      ShockwaveFlash->Stop();
      ShockwaveFlash->Rewind();
      Timer_SWF->stop();
      c.lbl_CurrentFrame->setText("Frame : 0");
      SetSliderGif(1);
      Slider_Gif_Change();
      break;
    default: break;
  }
}

// Starting a conversion stops both players, whichever road the last result took.
void frmMain::StopResultPlayers() {
  if (c.Gif_Control[0]->isEnabled()) Gif_Control_Click(2);
  tmrDelay->stop();
  Timer_SWF->stop();
  ShockwaveFlash->StopPlay();
}

// A finished result: its player's controls and Save As.
void frmMain::EnableResultControls() {
  c.Cmd_Panels[4]->setEnabled(true);
  mnuFiles[7]->setEnabled(true);
  for (QPushButton* b : c.Gif_Control) b->setEnabled(true);
  c.Slider_Gif->setEnabled(true);
  c.Chk_Repeat->setEnabled(true);
}

void frmMain::Slider_Gif_Change() {
  const int v = c.Slider_Gif->value();
  if (Shared().OutputFormat == "SWF" && !Timer_SWF->isActive()) {
    ShockwaveFlash->GotoFrame(v - 1);
    c.lbl_CurrentFrame->setText(QString("Frame : %1").arg(v));
  }
  if (isGif()) {
    PreviewFrame = static_cast<std::int16_t>(v);
    c.lbl_CurrentFrame->setText(QString("Frame : %1").arg(v));
    ShowPreviewFrame();
  }
}

// Any press on the slider counts, on its groove as well as on its handle.
bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == c.Slider_Gif && event->type() == QEvent::MouseButtonPress) Slider_Gif_MouseDown();
  return QWidget::eventFilter(watched, event);
}

void frmMain::Slider_Gif_MouseDown() {
  if (Shared().OutputFormat == "SWF") Timer_SWF->stop();
  if (isGif()) tmrDelay->stop();
}

void frmMain::Timer_SWF_Timer() {
  const int frame = ShockwaveFlash->CurrentFrame();
  c.lbl_CurrentFrame->setText(QString("Frame : %1").arg(frame));
  writingSliderGif_ = true;
  c.Slider_Gif->setValue(frame + 1);
  writingSliderGif_ = false;
  ShockwaveFlash->Loop(c.Chk_Repeat->isChecked());
  c.Chk_Repeat->setChecked(ShockwaveFlash->Loop());
  if (frame == c.Slider_Gif->value() && !ShockwaveFlash->Loop()) Gif_Control_Click(2);
}

// The animation is gone: the pane, its frame counter and the information text go back to
// showing nothing, so that no picture of it outlives what Save As would write.
void frmMain::ClearResultPane() {
  tmrDelay->stop();
  PreviewFrameCount = 0;
  Canvas->DIB.Destroy();
  Canvas->Resize();
  Canvas->Repaint();
  writingSliderGif_ = true;
  c.Slider_Gif->setMaximum(0);
  writingSliderGif_ = false;
  c.lbl_CurrentFrame->setText("Frame : 0");
  c.Txt_InfoSave->clear();
}

void frmMain::ReleasePreview() {
  tmrDelay->stop();
  Animation.reset();
  Canvas->DIB.Destroy();
  BackgroundTile.reset();
  BackBuffer.reset();
}
