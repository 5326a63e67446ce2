/*
 * Helpers shared by the main window's tests. The fixture resets the shared converter state.
 * makeClip renders a test clip with the ffmpeg command, and writeFfmpegStandIn writes a shell
 * script as avformat.dll. startGifRun queues the file dialog's answer, then drives the modal
 * settings dialog through a polling timer that is armed before the call that shows the dialog.
 * placeResult plants a two-frame animation as a finished run would leave it; saveAndReadBack saves
 * it through Save As and parses the file with giflib, and loopCount reads the parsed file.
 */
#include "MainWindowSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "converter/app/frmMain.h"
#include "converter/settings/SizePanel.h"
#include "converter/settings/frmConvertSetting.h"
#include "converter/state/ConverterState.h"
#include "imaging/gif/cGIF.h"
#include "tests/support/TestSupport.h"

void MainWindow::SetUp() {
  TestApp();
  // Reset so that one test's state does not reach the next.
  Shared() = ConverterState{};
}

std::string makeClip(const std::string& dir) {
  const std::string clip = dir + "/clip.avi";
  // testsrc2 at 10 frames a second for 2 s gives 20 frames. -nostdin and -y keep ffmpeg from
  // waiting on input or on an overwrite prompt.
  const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=10 -t 2 "
                          "-c:v mpeg4 '" + clip + "'";
  return std::system(cmd.c_str()) == 0 ? clip : "";
}

void writeFfmpegStandIn(const std::string& dir, const std::string& script) {
  const std::string program = dir + "/avformat.dll";
  QFile f(QString::fromStdString(program));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(("#!/bin/sh\n" + script).c_str());
  f.close();
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

void whenSettingsShown(frmMain& m, std::function<void(frmConvertSetting&)> act) {
  // Parented to the window, so it goes away with the window. It stops and deletes itself before
  // calling act, so act runs once.
  auto* poll = new QTimer(&m);
  QObject::connect(poll, &QTimer::timeout, [&m, poll, act] {
    if (m.ConvertSetting && m.ConvertSetting->isVisible()) {
      poll->stop();
      poll->deleteLater();
      act(*m.ConvertSetting);
    }
  });
  poll->start(20);
}

void startGifRun(frmMain& m, Fakes& fakes, const std::string& clip,
                 const std::function<void(frmConvertSetting&)>& choose) {
  fakes.dialogs.answers.push_back({true, clip, 1});
  m.Cmd_Panels_Click(0);
  whenSettingsShown(m, [choose](frmConvertSetting& s) {
    s.Frame_Size->Combo_Preset->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, so the signal is sent by hand.
    emit s.Frame_Size->Combo_Preset->activated(1);
    if (choose) choose(s);
    s.Cmd_Convert->click();
  });
  // Shows the settings dialog; the timer set up above fires inside the dialog's event loop.
  m.Cmd_Panels_Click(1);
}

void placeResult(frmMain& m, const char* format) {
  Shared().OutputFormat = format;
  m.Animation = std::make_unique<cGIF>();
  m.Animation->ScreenWidth(4);
  m.Animation->ScreenHeight(3);
  for (std::int16_t n = 1; n <= 2; ++n) {
    m.Animation->FrameInsert(n, 4, 3);
    // A different first byte in each frame makes the two frames differ.
    m.Animation->FrameDIBXOR(n)->lpBits()[0] = static_cast<std::uint8_t>(n);
    m.Animation->FrameDisposalMethod(n, 3);
  }
  m.Animation->GlobalPaletteExists(true);
  m.Animation->GlobalPaletteEntries(4);
  m.c.Cmd_Panels[4]->setEnabled(true);
  m.mnuFiles[7]->setEnabled(true);
  m.c.chkTransparent->setEnabled(true);
}

std::string readAll(const std::string& path) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

void GifFileCloser::operator()(GifFileType* gif) const {
  int error = 0;
  DGifCloseFile(gif, &error);
}

GifFile saveAndReadBack(frmMain& m, Fakes& fakes, const std::string& path) {
  fakes.dialogs.answers.push_back({true, path, 1});
  m.mnuFiles_Click(7);
  int error = 0;
  GifFile gif(DGifOpenFileName(path.c_str(), &error));
  // A file that giflib cannot read whole comes back null.
  if (gif && DGifSlurp(gif.get()) != GIF_OK) gif.reset();
  return gif;
}

int loopCount(const GifFileType* gif) {
  if (gif->ImageCount < 1) return -1;
  const SavedImage& first = gif->SavedImages[0];
  for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
    const ExtensionBlock& e = first.ExtensionBlocks[i];
    const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
    if (e.Function == APPLICATION_EXT_FUNC_CODE && e.ByteCount == 11 &&
        std::string(reinterpret_cast<const char*>(e.Bytes), 11) == "NETSCAPE2.0" && data.ByteCount >= 3)
      return data.Bytes[1] | data.Bytes[2] << 8;
  }
  return -1;
}
