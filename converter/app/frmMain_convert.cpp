// The GIF conversion road: the command, the FFmpeg run behind the progress dialog, the
// runner's completion, the frame import and the information text.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "converter/app/frmConverting.h"
#include "converter/app/frmMain.h"
#include "converter/common/Values.h"
#include "converter/runner/AVC.h"
#include "common/sizeboxes/DigitsBox.h"
#include "converter/settings/SizePanel.h"
#include "converter/settings/UpDown.h"
#include "converter/settings/frmConvertSetting.h"
#include "converter/state/ConverterState.h"
#include "imaging/avi/mAVIImp.h"
#include "imaging/canvas/ucCanvas.h"
#include "imaging/gif/cGIF.h"
#include "platform/shell/MessageBoxes.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

QString tempFile(const char* name) { return QString::fromStdString(Values::TempPath()) + name; }

// The smallest n of at least 1 with 2^n >= entries.
int bitsFor(int entries) {
  int n = 1;
  while ((1 << n) < entries && n < 8) ++n;
  return n;
}

}  // namespace

// While busy, the window's own controls and menus take no input; the progress dialog,
// a window of its own, stays usable.
void frmMain::SetBusy(bool busy) {
  busy_ = busy;
  centralWidget()->setEnabled(!busy);
  menuBar()->setEnabled(!busy);
}

frmConverting& frmMain::ProgressDialog() {
  if (!Converting) {
    Converting = new frmConverting(this);
    connect(Converting.data(), &frmConverting::StopClicked, this, [] { Shared().CancelRequested = true; });
  }
  return *Converting;
}

// The head of every conversion command: the flags, both previews stopped, the settings
// dialog shown modally. True when it ended with Convert. A cancelled dialog leaves
// OutputFormat as it was: the result pane and Save As keep serving what is on screen.
bool frmMain::AskSettings(const std::string& format, QDialog& dialog) {
  ConverterState& s = Shared();
  previousOutputFormat_ = s.OutputFormat;
  s.CancelRequested = false;
  s.OutputFormat = format;
  Avi_Control_Click(2);
  StopResultPlayers();
  s.SettingsAccepted = false;
  dialog.exec();
  if (!s.SettingsAccepted) s.OutputFormat = previousOutputFormat_;
  return s.SettingsAccepted;
}

// Disables the window and shows the progress dialog with `text`.
frmConverting& frmMain::ShowProgress(const QString& text, bool stoppable) {
  SetBusy(true);
  frmConverting& progress = ProgressDialog();
  progress.SetText(text);
  progress.Cmd_Cancel->setEnabled(stoppable);
  progress.show();
  return progress;
}

void frmMain::ConvertGifCommand() {
  if (!ConvertSetting) ConvertSetting = new frmConvertSetting(this);
  if (!AskSettings("GIF", *ConvertSetting)) return;
  for (QPushButton* b : c.Gif_Control) b->setEnabled(false);
  c.Slider_Gif->setEnabled(false);
  c.PicSWF->setVisible(false);
  ShowProgress("Analyzing...", true);
  ConvertToGIF(Shared().SourceVideoPath);
}

void frmMain::ConvertToGIF(const std::string& sourcePath) {
  QFile::remove(tempFile("tmp001.avi"));
  AVC1->SourceFile(QString::fromStdString(sourcePath));
  AVC1->VideoCodec("rawvideo");
  const SizePanel* size = ConvertSetting->Frame_Size;
  AVC1->VideoSize((size->TxtWidthGif->text() + "x" + size->TxtHeightGif->text()).trimmed());
  AVC1->DestFile(tempFile("tmp001.avi"));
  TimerProgress->start();
  AVC1->ConvertMedia(true);
}

void frmMain::TimerProgress_Timer() {
  if (!Converting) return;
  QProgressBar* bar = Converting->ProgressBar1;
  bar->setMaximum(100);
  if (bar->value() == bar->maximum()) bar->setValue(0);
  bar->setValue(bar->value() + 1);
  if (Shared().CancelRequested) AVC1->CancelConvert();
}

// Ends the FFmpeg phase of a run: the progress timer, the dialog and the window.
void frmMain::EndRun() {
  TimerProgress->stop();
  if (Converting) {
    Converting->ProgressBar1->setValue(Converting->ProgressBar1->maximum());
    delete Converting.data();
  }
  SetBusy(false);
}

void frmMain::AVC1_Complete() {
  EndRun();
  const bool gif = Shared().OutputFormat == "GIF";
  if (Shared().CancelRequested) {
    if (gif)
      KeepMovieOnScreen();
    else
      DiscardFlashRun();
    return;
  }
  if (gif) {
    ProgressDialog().Cmd_Cancel->setEnabled(false);
    BuildGIF();
  } else {
    FinishFlashRun();
  }
}

// The runner could not start its program: the run ends here, and the user is told why.
void frmMain::AVC1_Error(const QString& message) {
  EndRun();
  if (Shared().OutputFormat != "GIF")
    DiscardFlashRun();
  else
    KeepMovieOnScreen();
  shell::MsgBox(message.toStdString(), shell::MsgIcon::Exclamation);
}

// A GIF run that ends before its import has replaced nothing: a movie that was on screen
// comes back with its controls, and OutputFormat names it again for Save As.
void frmMain::KeepMovieOnScreen() {
  if (previousOutputFormat_ != "SWF") return;
  Shared().OutputFormat = previousOutputFormat_;
  c.PicSWF->setVisible(true);
  EnableResultControls();
}

void frmMain::BuildGIF() {
  frmConverting& progress = ShowProgress("Creating...", false);
  ConverterState& s = Shared();
  s.TempAviPath = tempFile("tmp001.avi").toStdString();
  const std::string aviPath = s.TempAviPath;
  tmrDelay->stop();
  if (!Animation) Animation = std::make_unique<cGIF>();
  Animation->Destroy();
  ClearResultPane();
  c.chkTransparent->setEnabled(true);
  c.chkTransparent->setChecked(false);
  c.cmdPickColor->setEnabled(false);
  TransparencyOn = false;
  TransparentIndex = 0;
  const bool manual = ConvertSetting->Cmb_GIFLoop->currentIndex() != 0;
  Animation->AnimationLoops(manual ? static_cast<std::int16_t>(ConvertSetting->Spin_GIFLoop->Value()) : 0);
  QCoreApplication::processEvents();

  mAVIImp::ImportSettings settings;
  settings.WidthText = ConvertSetting->Frame_Size->TxtWidthGif->text().toStdString();
  settings.HeightText = ConvertSetting->Frame_Size->TxtHeightGif->text().toStdString();
  settings.DelayText = ConvertSetting->Txt_GIFDelay->text().toStdString();
  settings.DoEvents = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
  if (mAVIImp::ImportAVI(aviPath, *Animation, progress, settings)) {
    c.Shape_Pickcolor->setVisible(true);
    c.chkTransparent->setVisible(true);
    c.cmdPickColor->setVisible(true);
    c.Slider_Gif->setMaximum(Animation->FramesCount());
    SetSliderGif(1);
    Canvas->FitMode(true);
    StartGIFPreview();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ShowGIFInfo();
    EnableResultControls();
  } else {
    // Nothing half-built stays behind the result controls or for Save As.
    Animation->Destroy();
    c.chkTransparent->setEnabled(false);
    c.Cmd_Panels[4]->setEnabled(false);
    mnuFiles[7]->setEnabled(false);
    delete Converting.data();  // the message does not stand over "Creating..."
    shell::MsgBox("Can not support this file.", shell::MsgIcon::Exclamation);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  delete Converting.data();
  SetBusy(false);
}

void frmMain::ShowGIFInfo() {
  c.Txt_InfoSave->clear();
  const QString measure = tempFile("tmp002.tmp");
  Animation->Save(measure.toStdString());
  if (Canvas->DIB.hDIB()) {
    const int entries = Animation->GlobalPaletteEntries();
    c.Txt_InfoSave->setPlainText(QStringList{"File Format    : Animated GIF",
                                             "File Size      : " + QString::fromStdString(Values::FileSizeText(measure.toStdString())),
                                             QString("Resolution     : %1 x %2")
                                                 .arg(Animation->ScreenWidth())
                                                 .arg(Animation->ScreenHeight()),
                                             QString("Total Frames   : %1").arg(Animation->FramesCount()),
                                             QString("Total Colors   : %1 bpp").arg(bitsFor(entries)),
                                             QString("Total Palettes : %1").arg(entries)}
                                     .join("\r\n"));
  }
  QFile::remove(measure);
}
