// The source pane: Open Video, the preview buttons, the position slider and timer, the
// time text and the snapshot hand-over to the editor.
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <cmath>

#include "converter/app/frmMain.h"
#include "converter/common/FileSystem.h"
#include "converter/common/Values.h"
#include "converter/state/ConverterState.h"
#include "imaging/common/Rounding.h"
#include "platform/shell/Desktop.h"
#include "platform/shell/Folders.h"
#include "platform/shell/MessageBoxes.h"
#include "platform/video/VideoPane.h"

namespace {

const char* const kOpenFilter =
    "All supported media files|*.mpg;*.mpeg;*.mpe;*.mpa;*.m1v;*.mp2;*.avi;*.wmv;*.asf;*.dat;*.divx;*.xvid|"
    "AVI file (*.avi;*.divx;*.xvid)|*.avi;*.divx;*.xvid|"
    "MPEG Files (*.mpeg;*.mpg;*.mp2;*.mpe;*.mpa;*.m1v)|*.mpeg;*.mpg;*.mp2;*.mpe;*.mpa;*.m1v|"
    "VCD File (*.dat)|*.dat|"
    "Windows Media Video Files (*.asf;*.wmv)|*.asf;*.wmv";

QString twoDigits(long long v) { return v < 10 ? QString("0%1").arg(v) : QString::number(v); }

}  // namespace

QString frmMain::TimeText(double s) {
  long long h = static_cast<long long>(std::floor(s / 3600));
  long long m = static_cast<long long>(std::floor((s - 3600.0 * h) / 60));
  long long sec = RoundHalfEven(s - 3600.0 * h - 60.0 * m);
  if (sec == 60) {
    sec = 0;
    ++m;
    if (m == 60) {
      m = 0;
      ++h;
    }
  }
  return twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(sec);
}

void frmMain::OpenVideo() {
  shell::CommonDialog& dlg = CommonDialog1;
  dlg.Owner = this;
  dlg.DialogFilterIndex = 1;
  dlg.DialogFileName.clear();
  dlg.CancelRaisesError = false;
  dlg.DialogFlags = 4100;
  dlg.DialogFilter = kOpenFilter;
  dlg.ShowOpenDialog();
  QCoreApplication::processEvents();
  const QString path = QString::fromStdString(dlg.DialogFileName);
  if (path.isEmpty()) return;

  ConverterState& s = Shared();
  s.SourceVideoPath = path.toStdString();
  lastOpenSucceeded_ = ProPack1->OpenFile(path) != 0;
  ProPack1->SetAspectRatioMode(1);
  if (!lastOpenSucceeded_) {
    shell::MsgBox("Can't open this file.", shell::MsgIcon::Information);
    return;
  }
  double duration = 0;
  bool hasVideo = false, hasAudio = false;
  std::int32_t width = 0, height = 0, rate = 0, channels = 0;
  ProPack1->GetFileProperty(path, duration, hasVideo, hasAudio, width, height, rate, channels);
  const QString resolution = QString("%1 x %2").arg(width).arg(height);
  s.SourceWidth = width;
  s.SourceHeight = static_cast<std::int16_t>(height);

  c.Txt_InfoOpen->clear();
  c.Txt_InfoOpen->setPlainText(QStringList{"File Name  : " + QString::fromStdString(FileSystem::GetFileName(s.SourceVideoPath)),
                                           "File Size  : " + QString::fromStdString(Values::FileSizeText(s.SourceVideoPath)),
                                           "Format     : " + QString::fromStdString(FileSystem::GetTypeName(s.SourceVideoPath)),
                                           "Resolution : " + resolution, "Duration   : " + TimeText(duration)}
                                   .join("\r\n"));
  c.Txt_InfoOpen->repaint();

  for (int i = 1; i <= 3; ++i) c.Cmd_Panels[i]->setEnabled(true);
  for (int i = 3; i <= 5; ++i) mnuFiles[i]->setEnabled(true);
  for (QPushButton* b : c.Avi_Control) b->setEnabled(true);
  c.Slider_Avi->setEnabled(true);
  c.Chk_RepeatAVI->setEnabled(true);
  Avi_Control_Click(0);
  writingSliderAvi_ = true;
  c.Slider_Avi->setMaximum(static_cast<int>(std::floor(duration)));
  writingSliderAvi_ = false;
  Avi_Control_Click(2);
}

void frmMain::Avi_Control_Click(int index) {
  switch (index) {
    case 0:
      ProPack1->Play();
      Timer_Possition->start();
      break;
    case 1:
      ProPack1->Pause();
      Timer_Possition->start();
      break;
    case 2:
      ProPack1->Stop();
      writingSliderAvi_ = true;
      c.Slider_Avi->setValue(1);
      writingSliderAvi_ = false;
      Timer_Possition->stop();
      c.lbl_CurrentTime->setText("Time : 00:00:00");
      break;
    case 3: Snapshot(); break;
    default: break;
  }
}

// Only the user's moves of the slider seek; the program's writes never do.
void frmMain::Slider_Avi_Change(int value) {
  if (writingSliderAvi_) return;
  ProPack1->SeekToPos(value);
  double pos = 0;
  ProPack1->GetPlayCurTime(pos);
  c.lbl_CurrentTime->setText("Time : " + TimeText(pos));
}

void frmMain::Timer_Possition_Timer() {
  double pos = 0;
  ProPack1->GetPlayCurTime(pos);
  writingSliderAvi_ = true;
  c.Slider_Avi->setValue(static_cast<int>(std::floor(pos)));
  writingSliderAvi_ = false;
  c.lbl_CurrentTime->setText("Time : " + TimeText(pos));
  // The slider's whole seconds cannot tell the end: they meet the cut-down duration as soon
  // as the last second begins, at once for a clip under a second. The pane knows when its
  // last frame has been shown.
  if (!ProPack1->atEnd()) return;
  Avi_Control_Click(2);
  if (c.Chk_RepeatAVI->isChecked()) Avi_Control_Click(0);
}

void frmMain::Snapshot() {
  const QString path = QString::fromStdString(Values::TempPath()) + "tmp0001.bmp";
  ProPack1->CaptureImage(path);
  const std::string editor = shell::ProgramFolder() + "/Prenthol";
  if (QFileInfo(QString::fromStdString(editor)).isExecutable())
    shell::Desktop::Current().StartProgram(editor, {path.toStdString()});
  // The editor reads the picture within this time; the window keeps running meanwhile.
  // One deletion waits for the file: a new snapshot restarts it, so the editor started
  // for that one gets the whole time too.
  if (!snapshotDeletion_) {
    snapshotDeletion_ = new QTimer(this);
    snapshotDeletion_->setSingleShot(true);
    snapshotDeletion_->setInterval(2000);
    connect(snapshotDeletion_, &QTimer::timeout, this, [path] { QFile::remove(path); });
  }
  snapshotDeletion_->start();
}
