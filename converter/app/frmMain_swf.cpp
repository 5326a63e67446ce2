// The SWF and FLV roads: the commands, the FFmpeg run into "tmp001.swf" or "tmp001.flv",
// and the finish that takes the movie over as "tmp001.tmp", plays it in the Flash pane,
// counts its frames and writes its information text.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "converter/app/FlashRoad.h"
#include "converter/app/frmMain.h"
#include "converter/common/FileSystem.h"
#include "converter/common/Values.h"
#include "converter/runner/AVC.h"
#include "converter/settings/SizePanel.h"
#include "converter/settings/frmConvertSWFSetting.h"
#include "converter/state/ConverterState.h"
#include "platform/shell/MessageBoxes.h"
#include "platform/swf/SwfPlayer.h"

namespace {

QString tempFile(const char* name) { return QString::fromStdString(Values::TempPath()) + name; }

// What FFmpeg writes on the road of `format`.
const char* runFile(const std::string& format) { return format == "SWF" ? "tmp001.swf" : "tmp001.flv"; }

// The previous result is only given up for a file that FFmpeg finished and, on the SWF
// road, that the player finds a frame in: an exit code of 0 does not prove a movie.
bool FlashRunSucceeded(const AVC& runner, const std::string& format) {
  const QString made = tempFile(runFile(format));
  if (runner.LastExitCode() != 0 || FileSystem::GetSize(made.toStdString()) <= 0) return false;
  return format != "SWF" || SwfPlayer::HasFrames(made);
}

}  // namespace

void frmMain::ConvertFlashCommand(const std::string& format) {
  if (!ConvertSWFSetting) ConvertSWFSetting = new frmConvertSWFSetting(this);
  const QString road = QString::fromStdString(format);
  ConvertSWFSetting->Frame_FlashVideo->setTitle(road + " Video Setting");
  ConvertSWFSetting->Frame_FlashAudio->setTitle(road + " Audio Setting");
  ConvertSWFSetting->Frame_FlashSize->setTitle(road + " Size (Pixels)");
  if (!AskSettings(format, *ConvertSWFSetting)) return;
  // Unlike the GIF road, the result pane stays as it is until the run has succeeded.
  ShowProgress("Converting...", true);
  if (format == "SWF")
    ConvertToSWF(Shared().SourceVideoPath);
  else
    ConvertToFLV(Shared().SourceVideoPath);
}

void frmMain::ConvertToSWF(const std::string& sourcePath) { ConvertToFlash(sourcePath, runFile("SWF")); }

void frmMain::ConvertToFLV(const std::string& sourcePath) { ConvertToFlash(sourcePath, runFile("FLV")); }

void frmMain::ConvertToFlash(const std::string& sourcePath, const char* destName) {
  const QString dest = tempFile(destName);
  QFile::remove(dest);
  SetFlashRunner(*AVC1, ReadFlashChoices(*ConvertSWFSetting), QString::fromStdString(sourcePath), dest);
  TimerProgress->start();
  AVC1->ConvertMedia(true);
}

// A run that leaves nothing to show: what it wrote goes, and OutputFormat names the
// result on screen again, which the result pane and Save As go on serving.
void frmMain::DiscardFlashRun() {
  QFile::remove(tempFile(runFile(Shared().OutputFormat)));
  Shared().OutputFormat = previousOutputFormat_;
}

void frmMain::FinishFlashRun() {
  if (!FlashRunSucceeded(*AVC1, Shared().OutputFormat)) {
    DiscardFlashRun();
    shell::MsgBox("Can not support this file.", shell::MsgIcon::Exclamation);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return;
  }
  TakeOverFlashResult();
}

void frmMain::TakeOverFlashResult() {
  const bool swf = Shared().OutputFormat == "SWF";
  EnableResultControls();
  c.PicSWF->setVisible(true);
  // The player lets go of the previous movie and its file before that file is replaced.
  ShockwaveFlash->Movie(" ");
  const QString result = tempFile("tmp001.tmp");
  FileSystem::DeleteFile(result.toStdString());
  FileSystem::MoveFile(tempFile("tmp001.swf").toStdString(), result.toStdString());
  if (swf) ShockwaveFlash->Movie(result);

  int count = 0;
  ShockwaveFlash->GotoFrame(count);
  while (ShockwaveFlash->FrameNum() >= count) ShockwaveFlash->GotoFrame(++count);
  // One less than the count: the preview knows the last frame by the slider's value
  // standing at its maximum.
  c.Slider_Gif->setRange(0, count - 1);
  Gif_Control_Click(2);

  c.Shape_Pickcolor->setVisible(false);
  c.chkTransparent->setVisible(false);
  c.cmdPickColor->setVisible(false);
  c.Txt_InfoSave->clear();
  if (swf) ShowSWFInfo();
}

void frmMain::ShowSWFInfo() {
  const std::string size = Values::FileSizeText(tempFile("tmp001.tmp").toStdString());
  c.Txt_InfoSave->setPlainText(SwfInfoText(ReadFlashChoices(*ConvertSWFSetting), QString::fromStdString(size),
                                           c.Slider_Gif->maximum()));
}
